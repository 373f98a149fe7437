#pragma once
// The spelling-blind key of a contact's name. A chat header and the user's workbook often
// spell one name two ways ("Ａｍｙ 王" in the header, "Amy王" in the workbook); names with
// the same key are the same contact when no name matches exactly.
//
// The rule, in this order (any store that looks contacts up must apply the same one):
//   1. Unicode normalization form NFKC: full-width letters, digits and signs become their
//      half-width forms, half-width katakana full-width, circled digits plain, ...
//   2. Every white-space character (Unicode White_Space) is dropped.
//   3. The middle dots U+00B7 ·, U+2022 •, U+2027 ‧, U+30FB ・ and the hyphens and dashes
//      U+002D -, U+2010 ‐, U+2011 ‑, U+2012 ‒, U+2013 –, U+2014 —, U+2015 ―, U+2212 −
//      all become U+002D "-" (after step 1, full-width "－" and "･" are among them).
// Letter case is kept: "Amy" and "amy" are different names. Nothing here needs more than
// the rule's three steps, so a database store can compute the same key in SQL (NFKC,
// dropping white space, translating the separators) or store this function's result.

#include <string>
#include <string_view>

// `name` and the result are UTF-8.
std::string contactNameKey(std::string_view name);
// contactNameKey(name) == key, without building the key of a name that is its own key.
bool hasContactNameKey(std::string_view name, std::string_view key);
