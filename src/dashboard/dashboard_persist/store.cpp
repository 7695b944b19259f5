/*
 * Turns the store into JSON text and back, and answers lookups over the documents it holds.
 * Reading runs top down from read_store through the list readers to single documents and versions,
 * and the first error ends it. Writing goes through one PrettyWriter, with keys in the order of
 * the field tables. The order of `docs` carries meaning: summaries follow it, name_clash reports
 * the first match in it, and pad_to cycles through it. Lookups by id use a position index that is
 * rebuilt when it fails.
 */
#include "dashboard/dashboard_persist/store.hpp"

#include <algorithm>
#include <cassert>
#include <functional>
#include <span>
#include <unordered_set>

#include <fmt/format.h>

#include "base/json/record.hpp"
#include "base/unicode.hpp"
#include "dashboard/dashboard_persist/file_io.hpp"
#include "dashboard/dashboard_persist/pretty_writer.hpp"
#include "dashboard/dashboard_persist/record_io.hpp"

namespace velmar::dashboard_persist {
namespace {

using json::Reader;
using json::Result;

// The place of an entry in its table is also its position in the array form, so reordering a table
// changes which files can be read. The readers hold references to the record being filled, so a
// table must not outlive that record.
struct FieldSpec {
    std::string_view key;
    bool required;
    std::function<Result<void>(Reader&)> read;
};

// A record in object form or positional form (at least `positional_minimum` elements, at most
// one a field). A key the record does not know is skipped with its value: the next save drops it.
Result<void> read_fields(Reader& in, std::string_view name, std::span<const FieldSpec> fields,
                         std::size_t positional_minimum, std::string_view positional_expectation) {
    const std::string expected = fmt::format("struct {}", name);
    if (in.peek() == '[') {
        if (auto entered = in.enter_array(expected); !entered) return fail(entered);
        for (std::size_t position = 0;; ++position) {
            auto more = in.next_element();
            if (!more) return fail(more);
            if (!*more) {
                // StoredVersion has four fields and a minimum of three: three elements leave
                // foreign_personal empty, two are an invalid length, and a fifth is surplus.
                if (position < positional_minimum)
                    return std::unexpected(in.error(json::invalid_length_message(position, positional_expectation)));
                return {};
            }
            // Must come before the table is indexed, since `position` equals the table's size once
            // all fields are read.
            if (position == fields.size()) return std::unexpected(in.surplus_element());
            if (auto ok = fields[position].read(in); !ok) return ok;
        }
    }
    if (in.peek() != '{') return std::unexpected(in.invalid_type(expected));
    if (auto entered = in.enter_object(expected); !entered) return fail(entered);
    std::vector<bool> seen(fields.size(), false);
    for (;;) {
        auto next = in.next_key();
        if (!next) return fail(next);
        if (!*next) break;
        std::string key(**next);
        std::size_t index = 0;
        while (index < fields.size() && fields[index].key != key) ++index;
        if (index == fields.size()) {
            // The value has to be consumed even though it is dropped, or the reader would not
            // stand at the next key.
            if (auto skipped = in.value(); !skipped) return fail(skipped);
            continue;
        }
        if (seen[index]) return std::unexpected(in.error(json::duplicate_field_message(key)));
        seen[index] = true;
        if (auto ok = fields[index].read(in); !ok) return ok;
    }
    // Checked in table order, so with several fields missing the error names the first in the
    // table. The array form does not come here; its minimum length does this work.
    for (std::size_t index = 0; index < fields.size(); ++index)
        if (fields[index].required && !seen[index])
            return std::unexpected(in.error(json::missing_field_message(fields[index].key)));
    return {};
}

// Returns a reader bound to `target` by reference. A failed read leaves the target untouched.
auto text_into(std::string& target) {
    return [&target](Reader& in) -> Result<void> {
        auto text = in.string();
        if (!text) return fail(text);
        target = std::move(*text);
        return {};
    };
}

auto u64_into(std::uint64_t& target) {
    return [&target](Reader& in) -> Result<void> {
        auto number = json::StrictInt<std::uint64_t>::read(in);
        if (!number) return fail(number);
        target = *number;
        return {};
    };
}

// Items are appended as they are read, so a failure halfway leaves the earlier ones in `out`. The
// callers here then discard the whole record.
template <class T, class ReadOne>
Result<void> read_list_into(Reader& in, std::vector<T>& out, ReadOne read_one) {
    if (in.peek() != '[') return std::unexpected(in.invalid_type("a sequence"));
    if (auto entered = in.enter_array("a sequence"); !entered) return fail(entered);
    for (;;) {
        auto more = in.next_element();
        if (!more) return fail(more);
        if (!*more) return {};
        auto item = read_one(in);
        if (!item) return fail(item);
        out.push_back(std::move(*item));
    }
}

// "public" is accepted as another word for organisation, but write_stored_doc writes
// "organisation", so a load and save replaces it. The error message lists just the two words that
// are written.
Result<Visibility> read_visibility(Reader& in) {
    if (in.peek() != '"') return std::unexpected(in.invalid_type("variant identifier"));
    // Taken before the word is read, so that an unknown word is reported where it starts and not
    // where it ends.
    const std::size_t start = in.offset();
    auto word = in.string();
    if (!word) return fail(word);
    if (*word == "private") return Visibility::kPrivate;
    if (*word == "organisation" || *word == "public") return Visibility::kOrganisation;
    return std::unexpected(in.error_at(start, json::unknown_variant_message(*word, {"private", "organisation"})));
}

// A user has no object form: it is an array of exactly two strings, id then display name. One
// element is an invalid length, and a third is refused before it is read.
Result<std::pair<std::string, std::string>> read_user(Reader& in) {
    constexpr std::string_view kPair = "a tuple of size 2";
    if (in.peek() != '[') return std::unexpected(in.invalid_type(kPair));
    if (auto entered = in.enter_array(kPair); !entered) return fail(entered);
    std::pair<std::string, std::string> user;
    for (std::size_t position = 0;; ++position) {
        auto more = in.next_element();
        if (!more) return fail(more);
        if (!*more) {
            if (position < 2) return std::unexpected(in.error(json::invalid_length_message(position, kPair)));
            return user;
        }
        if (position == 2) return std::unexpected(in.surplus_element());
        auto text = in.string();
        if (!text) return fail(text);
        (position == 0 ? user.first : user.second) = std::move(*text);
    }
}

// The document is decoded by read_doc, so an error inside a layout fails the version, and with it
// the whole store.
Result<StoredVersion> read_version(Reader& in) {
    StoredVersion version;
    const FieldSpec fields[] = {
        {"created_by", true, text_into(version.created_by)},
        {"created", true, u64_into(version.created)},
        {"doc", true,
         [&version](Reader& reader) -> Result<void> {
             auto doc = read_doc(reader);
             if (!doc) return fail(doc);
             version.doc = std::move(*doc);
             return {};
         }},
        {"foreign_personal", false,
         [&version](Reader& reader) -> Result<void> {
             auto map = read_json_map(reader, "a map");
             if (!map) return fail(map);
             version.foreign_personal = std::move(*map);
             return {};
         }},
    };
    if (auto ok = read_fields(in, "StoredVersion", fields, 3, "struct StoredVersion with 4 elements"); !ok)
        return fail(ok);
    return version;
}

Result<StoredDoc> read_stored_doc(Reader& in) {
    StoredDoc doc;
    const FieldSpec fields[] = {
        {"id", true, text_into(doc.id)},
        {"owner", true, text_into(doc.owner)},
        {"name", true, text_into(doc.name)},
        {"description", true, text_into(doc.description)},
        {"visibility", true,
         [&doc](Reader& reader) -> Result<void> {
             auto visibility = read_visibility(reader);
             if (!visibility) return fail(visibility);
             doc.visibility = *visibility;
             return {};
         }},
        {"created", true, u64_into(doc.created)},
        {"versions", true, [&doc](Reader& reader) { return read_list_into(reader, doc.versions, read_version); }},
    };
    if (auto ok = read_fields(in, "StoredDoc", fields, 7, "struct StoredDoc with 7 elements"); !ok)
        return fail(ok);
    return doc;
}

Result<Store> read_store(Reader& in) {
    Store store;
    const FieldSpec fields[] = {
        {"users", true, [&store](Reader& reader) { return read_list_into(reader, store.users, read_user); }},
        {"docs", true, [&store](Reader& reader) { return read_list_into(reader, store.docs, read_stored_doc); }},
        {"next_id", true, u64_into(store.next_id)},
    };
    if (auto ok = read_fields(in, "Store", fields, 3, "struct Store with 3 elements"); !ok) return fail(ok);
    return store;
}

void write_version(PrettyWriter& out, const StoredVersion& version) {
    out.begin_object();
    out.key("created_by");
    out.string(version.created_by);
    out.key("created");
    out.u64(version.created);
    out.key("doc");
    write_doc(out, version.doc);
    // Left out when empty, which is why the field table marks it as not required: a missing key
    // reads back as an empty map.
    if (!version.foreign_personal.empty()) {
        out.key("foreign_personal");
        write_json_map(out, version.foreign_personal);
    }
    out.end_object();
}

void write_stored_doc(PrettyWriter& out, const StoredDoc& doc) {
    out.begin_object();
    for (auto [key, text] : {std::pair{"id", &doc.id}, {"owner", &doc.owner}, {"name", &doc.name},
                             {"description", &doc.description}}) {
        out.key(key);
        out.string(*text);
    }
    out.key("visibility");
    out.string(doc.visibility == Visibility::kPrivate ? "private" : "organisation");
    out.key("created");
    out.u64(doc.created);
    out.key("versions");
    out.begin_array();
    for (const StoredVersion& version : doc.versions) write_version(out, version);
    out.end_array();
    out.end_object();
}

}  // namespace

// A document stands inside two open containers, the store's object and its "docs" array, hence the
// depth of 2. The bytes match what to_json writes for that element, so the two must keep using the
// same writer.
std::string stored_doc_text(const StoredDoc& doc) {
    PrettyWriter out = PrettyWriter::nested(2);
    write_stored_doc(out, doc);
    return out.take();
}

DashboardSummary StoredDoc::summary(const std::vector<std::pair<std::string, std::string>>& users) const {
    DashboardSummary row;
    row.id = id;
    row.owner = owner;
    // The id stands in as the display name until a matching user is found, so an owner missing
    // from `users` still has a name to show.
    row.owner_name = owner;
    for (const auto& [user_id, display] : users) {
        if (user_id != owner) continue;
        row.owner_name = display;
        break;
    }
    row.name = name;
    row.description = description;
    row.created = created;
    // The time of the last version, or the document's own creation time when it has no versions.
    row.updated = versions.empty() ? created : versions.back().created;
    row.latest = latest();
    row.visibility = visibility;
    return row;
}

json::Result<Store> Store::from_json(std::string_view text) {
    Reader in(text);
    auto store = read_store(in);
    if (!store) return store;
    // Refuses text that goes on after the store's value, so a file with a second value appended
    // counts as corrupt.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return store;
}

std::string Store::to_json() const {
    PrettyWriter out;
    out.begin_object();
    out.key("users");
    out.begin_array();
    for (const auto& [user_id, display] : users) {
        out.begin_array();
        out.string(user_id);
        out.string(display);
        out.end_array();
    }
    out.end_array();
    out.key("docs");
    out.begin_array();
    for (const StoredDoc& doc : docs) write_stored_doc(out, doc);
    out.end_array();
    out.key("next_id");
    out.u64(next_id);
    out.end_object();
    return out.take();
}

// The file is decoded into a separate store, which replaces this one only on success. A missing
// file, a read error or corrupt text leaves the current contents as they were, and the three are
// reported apart.
std::expected<StoreLoadOutcome, StoreLoadError> Store::load_file(const std::filesystem::path& file,
                                                                 const std::filesystem::path& inside) {
    auto bytes = read_whole_file(file, inside);
    if (!bytes) return std::unexpected(StoreLoadError{StoreLoadError::Kind::kIo, bytes.error(), {}});
    if (!*bytes) return StoreLoadOutcome{StoreLoadOutcome::Kind::kMissing};
    auto decoded = from_json(**bytes);
    if (!decoded) return std::unexpected(StoreLoadError{StoreLoadError::Kind::kCorrupt, {}, decoded.error().text()});
    *this = std::move(*decoded);
    return StoreLoadOutcome{StoreLoadOutcome::Kind::kLoaded};
}

std::expected<void, FileReplaceError> Store::save(const std::filesystem::path& file) const {
    return replace_file_atomically(file, to_json());
}

std::vector<DashboardSummary> Store::summaries() const {
    std::vector<DashboardSummary> rows;
    rows.reserve(docs.size());
    for (const StoredDoc& doc : docs) rows.push_back(doc.summary(users));
    return rows;
}

// Names are compared in lower case and only among one owner's documents. `skip` leaves out one id,
// so a document being renamed does not clash with itself. The result gives the id and latest
// version of the first match.
std::optional<std::pair<DashboardDocId, std::uint32_t>> Store::name_clash(std::string_view owner, std::string_view name,
                                                                          std::optional<std::string_view> skip) const {
    const std::string lowered = unicode::to_lower(name);
    for (const StoredDoc& doc : docs) {
        if (doc.owner != owner || (skip && doc.id == *skip)) continue;
        if (unicode::to_lower(doc.name) == lowered) return std::pair{doc.id, doc.latest()};
    }
    return std::nullopt;
}

// The pointer leads into `docs` and is invalid once that vector reallocates or the document is
// moved. A lookup that fails rebuilds the index, so asking for an unknown id costs a pass over all
// documents.
StoredDoc* Store::find(std::string_view id) {
    const auto hit = [&]() -> StoredDoc* {
        const auto at = places_.find(id);
        // An index entry is only a hint, because `docs` can change without the index being told.
        // The position must still be in range and hold the wanted id, or the index is rebuilt.
        if (at == places_.end() || at->second >= docs.size() || docs[at->second].id != id) return nullptr;
        return &docs[at->second];
    };
    if (StoredDoc* doc = hit()) return doc;
    // The first of equal ids wins, as a scan in store order would find it.
    places_.clear();
    places_.reserve(docs.size());
    for (std::size_t at = 0; at < docs.size(); ++at) places_.try_emplace(docs[at].id, at);
    return hit();
}

// Shares the lookup above, so a const call can rebuild the index too.
const StoredDoc* Store::find(std::string_view id) const { return const_cast<Store*>(this)->find(id); }

// `next_id` holds the last number issued: at 7 the call returns "d-8" and leaves 8. It is saved
// with the store, so numbering continues after a reload.
DashboardDocId Store::issue_id() { return fmt::format("d-{}", ++next_id); }

// Grows the store to `target` documents by copying the existing ones in turn, and returns the new
// ids in order. A target at or below the present size adds nothing.
std::vector<DashboardDocId> Store::pad_to(
    std::size_t target, const std::function<void(const StoredDoc& source, const DashboardDocId& copy)>& copied) {
    std::vector<DashboardDocId> added;
    // Sources come from a copy, so growing `docs` cannot invalidate `source` and new copies do not
    // become sources themselves.
    const std::vector<StoredDoc> snapshot = docs;
    const std::size_t count = snapshot.size();
    if (count == 0) return added;
    // Sources without versions are skipped below. If none had a version, the loop would add
    // nothing and never end.
    const bool any_versioned = std::any_of(snapshot.begin(), snapshot.end(),
                                           [](const StoredDoc& doc) { return !doc.versions.empty(); });
    if (!any_versioned) return added;
    // The names taken, per owner and lower-cased, kept as copies are added: each copy's name is
    // checked in constant time, so padding to N is linear in N (as name_clash would not be).
    std::unordered_set<std::string> taken;
    // The separator keeps owner and name apart: without it, owner "ab" with name "c" and owner "a"
    // with name "bc" would give the same key.
    const auto taken_key = [](std::string_view owner, std::string_view name) {
        std::string key(owner);
        key += '\x1f';
        key += unicode::to_lower(name);
        return key;
    };
    for (const StoredDoc& doc : docs) taken.insert(taken_key(doc.owner, doc.name));
    if (target > docs.size()) docs.reserve(target);
    for (std::size_t k = 0; docs.size() < target; ++k) {
        const StoredDoc& source = snapshot[k % count];
        if (source.versions.empty()) continue;
        // Each round over the snapshot starts one number higher. With three documents, k = 0 to 2
        // give 2 and k = 3 gives 3, so "Risk" becomes "Risk (2)" and then "Risk (3)". Should "Risk
        // (2)" already be taken, the number goes up until a free name is found.
        std::size_t number = k / count + 2;
        std::string name = fmt::format("{} ({})", source.name, number);
        while (!taken.insert(taken_key(source.owner, name)).second) name = fmt::format("{} ({})", source.name, ++number);
        StoredDoc copy;
        copy.id = issue_id();
        copy.owner = source.owner;
        copy.name = std::move(name);
        copy.description = source.description;
        copy.visibility = source.visibility;
        copy.created = source.created;
        // Just the newest version is copied, so a copy starts with a history of one.
        copy.versions.push_back(source.versions.back());
        added.push_back(copy.id);
        // Called before the copy joins `docs`, so the callback gets the new id but cannot find the
        // document in the store yet.
        if (copied) copied(source, copy.id);
        docs.push_back(std::move(copy));
    }
    return added;
}

}  // namespace velmar::dashboard_persist
