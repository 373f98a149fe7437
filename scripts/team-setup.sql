-- Makes a team's customer store. Run once as a PostgreSQL administrator:
--   psql -v team_db=customer_notes -v team_role=customer_notes_team -f scripts/team-setup.sql
-- then one login role per agent (see the README):
--   CREATE ROLE agent_name LOGIN PASSWORD '...' IN ROLE customer_notes_team;
-- The program creates and migrates its tables itself, as the group role; no agent needs
-- more than membership in it.
\set ON_ERROR_STOP on
CREATE ROLE :"team_role" NOLOGIN;
CREATE DATABASE :"team_db";
REVOKE ALL ON DATABASE :"team_db" FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE :"team_db" TO :"team_role";
\connect :"team_db"
REVOKE ALL ON SCHEMA public FROM PUBLIC;
CREATE SCHEMA customer_notes AUTHORIZATION :"team_role";
