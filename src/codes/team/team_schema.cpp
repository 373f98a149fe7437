#include "codes/team/team_schema.h"

namespace team {

namespace {

// Each entry takes the tables from the version before it to its own.
const char *const kMigrations[] = {
    // 1: labels in order, contacts with a normalized key for the lookup, their values, and
    // the history of every change.
    "CREATE TABLE customer_notes.labels ("
    "  position integer PRIMARY KEY,"
    "  label text NOT NULL UNIQUE);"
    "CREATE TABLE customer_notes.contacts ("
    "  id bigserial PRIMARY KEY,"
    "  name text NOT NULL,"
    "  name_key text NOT NULL,"
    "  created_by text NOT NULL DEFAULT current_user,"
    "  created_at timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX contacts_by_name ON customer_notes.contacts (name, id);"
    "CREATE INDEX contacts_by_key ON customer_notes.contacts (name_key, id);"
    "CREATE TABLE customer_notes.contact_values ("
    "  contact_id bigint NOT NULL REFERENCES customer_notes.contacts (id) ON DELETE CASCADE,"
    "  label text NOT NULL,"
    "  value text NOT NULL,"
    "  changed_by text NOT NULL DEFAULT current_user,"
    "  changed_at timestamptz NOT NULL DEFAULT now(),"
    "  PRIMARY KEY (contact_id, label));"
    "CREATE TABLE customer_notes.history ("
    "  id bigserial PRIMARY KEY,"
    "  contact_id bigint NOT NULL REFERENCES customer_notes.contacts (id) ON DELETE CASCADE,"
    "  label text NOT NULL,"
    "  old_value text NOT NULL,"
    "  new_value text NOT NULL,"
    "  changed_by text NOT NULL DEFAULT current_user,"
    "  changed_at timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX history_by_contact ON customer_notes.history (contact_id, label, id);"
    // One save in one call: the contact's row is locked for the few statements of the save
    // only, so agents saving one contact take turns without waiting on each other's network.
    // A label whose stored value is no longer the one the agent started from is left alone
    // and reported; one already holding the new value counts as saved.
    "CREATE FUNCTION customer_notes.save_edits(p_contact bigint, p_name_label text, p_edits jsonb)"
    " RETURNS TABLE (r_label text, r_saved boolean, r_value text, r_by text, r_ms bigint)"
    " LANGUAGE plpgsql AS $body$"
    " DECLARE"
    "   e jsonb; current_name text; stored_value text; stored_by text; stored_ms bigint;"
    "   now_value text;"
    " BEGIN"
    "   SELECT c.name INTO current_name FROM customer_notes.contacts c"
    "     WHERE c.id = p_contact FOR UPDATE;"
    "   IF NOT FOUND THEN"
    "     RAISE EXCEPTION 'contact % no longer exists', p_contact USING ERRCODE = 'no_data_found';"
    "   END IF;"
    "   FOR e IN SELECT * FROM jsonb_array_elements(p_edits) LOOP"
    "     stored_value := NULL; stored_by := NULL; stored_ms := NULL;"
    "     SELECT v.value, v.changed_by, (extract(epoch FROM v.changed_at) * 1000)::bigint"
    "       INTO stored_value, stored_by, stored_ms FROM customer_notes.contact_values v"
    "       WHERE v.contact_id = p_contact AND v.label = e->>'label';"
    "     now_value := CASE WHEN e->>'label' = p_name_label THEN current_name"
    "                       ELSE coalesce(stored_value, '') END;"
    "     IF now_value = e->>'to' THEN"
    "       r_label := e->>'label'; r_saved := true; r_value := now_value;"
    "       r_by := stored_by; r_ms := stored_ms; RETURN NEXT;"
    "     ELSIF now_value <> e->>'from' THEN"
    "       r_label := e->>'label'; r_saved := false; r_value := now_value;"
    "       r_by := stored_by; r_ms := stored_ms; RETURN NEXT;"
    "     ELSE"
    "       INSERT INTO customer_notes.contact_values AS v (contact_id, label, value)"
    "         VALUES (p_contact, e->>'label', e->>'to')"
    "         ON CONFLICT (contact_id, label) DO UPDATE"
    "         SET value = EXCLUDED.value, changed_by = current_user, changed_at = now();"
    "       INSERT INTO customer_notes.history (contact_id, label, old_value, new_value)"
    "         VALUES (p_contact, e->>'label', now_value, e->>'to');"
    "       IF e->>'label' = p_name_label THEN"
    "         UPDATE customer_notes.contacts SET name = e->>'to', name_key = e->>'key'"
    "           WHERE id = p_contact;"
    "       END IF;"
    "       r_label := e->>'label'; r_saved := true; r_value := e->>'to';"
    "       r_by := current_user; r_ms := (extract(epoch FROM now()) * 1000)::bigint; RETURN NEXT;"
    "     END IF;"
    "   END LOOP;"
    "   PERFORM pg_notify('customer_notes_changed', p_contact || ' ' || current_user);"
    " END $body$;",
};

constexpr int kLatest = int(sizeof kMigrations / sizeof kMigrations[0]);
// Any constant shared by every copy of the program; it only has to differ from other
// advisory locks taken in the same database.
constexpr const char *kMigrationLock = "7301946251";

cn::Result<int> currentVersion(PgConnection &c)
{
    // Read from the catalog itself: to_regclass() may answer from a cache that does not yet
    // know of a table another program created while this one waited for the lock.
    auto exists = c.exec("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables"
                         " WHERE schemaname = 'customer_notes' AND tablename = 'schema_version')");
    if (!exists)
        return exists.status();
    if (exists->text(0, 0) != "t")
        return 0;
    auto rows = c.exec("SELECT coalesce(max(version), 0) FROM customer_notes.schema_version");
    if (!rows)
        return rows.status();
    return int(rows->number(0, 0));
}

// The steps of one migration under the lock, as the schema's owner, inside the transaction
// applyFrom() opened.
cn::Status migrateFrom(PgConnection &c, int version)
{
    auto owner = c.exec("SELECT r.rolname FROM pg_namespace n JOIN pg_roles r ON r.oid = n.nspowner"
                        " WHERE n.nspname = $1",
                        {QString::fromLatin1(kSchema)});
    if (!owner)
        return owner.status();
    if (owner->count() == 0)
        return cn::Status::failure("schema \"customer_notes\" does not exist", "3F000");
    // set_config() takes the role's name as a value, so no identifier needs quoting.
    auto setRole = c.exec("SELECT set_config('role', $1, true)", {owner->text(0, 0)});
    if (!setRole)
        return setRole.status();
    const cn::Status locked =
        c.run("SELECT pg_advisory_xact_lock($1::bigint)", {QString::fromLatin1(kMigrationLock)});
    if (!locked)
        return locked;
    auto now = currentVersion(c); // again, under the lock: another program may have migrated
    if (!now)
        return now.status();
    if (*now != version)
        return cn::Status::success();
    if (version == 0) {
        const cn::Status created =
            c.run("CREATE TABLE customer_notes.schema_version (version integer NOT NULL)");
        if (!created)
            return created;
    }
    const cn::Status script = c.runScript(kMigrations[version]);
    if (!script)
        return script;
    return c.run("INSERT INTO customer_notes.schema_version (version) VALUES ($1)",
                 {QString::number(version + 1)});
}

// One migration step in its own transaction; rolled back on any failure.
cn::Status applyFrom(PgConnection &c, int version)
{
    const cn::Status begun = c.run("BEGIN");
    if (!begun)
        return begun;
    const cn::Status migrated = migrateFrom(c, version);
    if (!migrated) {
        c.run("ROLLBACK");
        return migrated;
    }
    return c.run("COMMIT");
}

} // namespace

int latestSchemaVersion()
{
    return kLatest;
}

cn::Result<int> migrate(PgConnection &connection)
{
    for (;;) {
        auto version = currentVersion(connection);
        if (!version || *version >= kLatest)
            return version;
        const cn::Status applied = applyFrom(connection, *version);
        if (!applied)
            return applied;
    }
}

} // namespace team
