/*
 * Turns font files into FontFace records and answers which face should draw a given family,
 * weight, slant or character. Bytes come from the embedded list, from a buffer or from a file
 * Fontconfig names; WOFF data is first rebuilt as a plain font, then FreeType reads its faces.
 * add_faces appends to faces_ and sources_ together, and that shared index is also the key of the
 * coverage map, so faces must keep their positions. Queries rank the loaded faces, while
 * fallback_for may load another system file when a character has no cached face.
 */
#include "platform/fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "base/log.hpp"
#include "base/utf8.hpp"

namespace velmar::platform {

// FreeType state of one FontSystem. A null ft stands for a library that could not start, and the
// methods that need FreeType test for it first.
struct FontSystem::Library {
    FT_Library ft = nullptr;
    std::unordered_map<std::size_t, FT_Face> coverage;  // faces opened to ask for characters
    std::unordered_map<std::string, std::size_t> files;  // system file -> its first face
    Library() { FT_Init_FreeType(&ft); }
    ~Library() {
        // Faces go before the library, since FT_Done_FreeType also frees the faces still open and
        // a later FT_Done_Face would touch freed memory. Null entries mark faces that failed to
        // open.
        for (auto& [index, face] : coverage)
            if (face) FT_Done_Face(face);
        if (ft) FT_Done_FreeType(ft);
    }
};

// Hands out a copy of the shared pointer made under the lock, so the bytes outlive a push from
// another thread that regrows the list. An index past the end gives null.
FontBytes FontSources::at(std::size_t face) const {
    std::lock_guard lock(mutex_);
    return face < files_.size() ? files_[face] : nullptr;
}

void FontSources::push(FontBytes bytes) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(bytes));
}

std::size_t FontSources::size() const {
    std::lock_guard lock(mutex_);
    return files_.size();
}

namespace {

// A name record as UTF-8; Windows-platform names are UTF-16BE, Mac Roman ones are taken as ASCII.
std::optional<std::string> sfnt_name(FT_Face face, FT_UShort wanted) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    std::optional<std::string> fallback;
    // A Microsoft record in language 0x0409 wins at once; otherwise the first record with the
    // wanted id is kept, whatever its platform or language. No match at all gives nullopt, which
    // lets the caller use FreeType's own name.
    for (FT_UInt index = 0; index < count; ++index) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, index, &name) != 0 || name.name_id != wanted) continue;
        if (name.platform_id == TT_PLATFORM_MICROSOFT) {
            std::string text;
            // Two bytes make one unit, high byte first; an odd byte at the end is dropped rather
            // than read past the record.
            for (FT_UInt at = 0; at + 1 < name.string_len; at += 2) {
                const unsigned unit = (name.string[at] << 8) | name.string[at + 1];
                utf8::append(text, unit);
            }
            if (name.language_id == 0x0409) return text;
            if (!fallback) fallback = text;
        } else if (!fallback) {
            // The record's string has no terminating zero, so its length must be passed along.
            fallback = std::string(reinterpret_cast<const char*>(name.string), name.string_len);
        }
    }
    return fallback;
}

// Lower is better, and the offsets of 1000 and 2000 keep the less preferred sides behind. For a
// wanted 400, a 500 scores 100, a 300 scores 1100 and a 700 scores 2300. For a wanted 700, an 800
// scores 100 and a 600 scores 1100.
int weight_distance(std::uint16_t have, std::uint16_t want) {
    // CSS font matching, reduced to a ranking: the exact weight, then the side the rules prefer.
    const int diff = static_cast<int>(have) - static_cast<int>(want);
    if (diff == 0) return 0;
    if (want >= 400 && want <= 500) {
        if (have > want && have <= 500) return diff;
        return diff < 0 ? 1000 - diff : 2000 + diff;
    }
    if (want < 400) return diff < 0 ? -diff : 1000 + diff;
    return diff > 0 ? diff : 1000 - diff;
}

}  // namespace

FontSystem::FontSystem() : library_(std::make_unique<Library>()) {}
FontSystem::~FontSystem() = default;

namespace {

// Writes big-endian, as sfnt headers are stored, and keeps only the low 16 bits. The caller must
// have sized the buffer to hold both bytes.
void put_u16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    put_u16(out, at, value >> 16);
    put_u16(out, at + 2, value & 0xffffu);
}

// The sum of a table's big-endian words, its last one padded with zeros.
std::uint32_t table_checksum(const std::uint8_t* data, std::size_t length) {
    // The sum wraps modulo 2^32, as the format defines it. The five bytes 00 00 00 01 02 make the
    // words 0x00000001 and 0x02000000, so the result is 0x02000001.
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < length; at += 4) {
        std::uint32_t word = 0;
        for (std::size_t byte = 0; byte < 4; ++byte) word = (word << 8) | (at + byte < length ? data[at + byte] : 0u);
        sum += word;
    }
    return sum;
}

// A WOFF font's tables are compressed, and FreeType inflates all of them at every open of a face
// (the probe for the face count, each face, and every font system that opens it again): the
// plain font it wraps is rebuilt once from the tables of one open, and the faces open from that.
// WOFF2 and plain fonts stay as they are.
std::optional<std::vector<std::uint8_t>> unpacked_woff(FT_Library library, const std::vector<std::uint8_t>& bytes) {
    // The size test comes first so that the signature and the flavour copied further down lie
    // inside the buffer; a WOFF header is 44 bytes long. Nullopt tells the caller to go on with
    // the bytes it has.
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "wOFF", 4) != 0) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) return std::nullopt;
    struct Table {
        FT_ULong tag = 0;
        std::vector<std::uint8_t> data;
    };
    std::vector<Table> tables;
    FT_ULong count = 0;
    // With a null tag FreeType reports just the number of tables. From here on `read` carries any
    // failure, and one unreadable table gives up the whole rebuild instead of yielding a font with
    // a gap.
    bool read = FT_Sfnt_Table_Info(face, 0, nullptr, &count) == 0 && count > 0;
    for (FT_UInt index = 0; read && index < count; ++index) {
        Table table;
        FT_ULong length = 0;
        read = FT_Sfnt_Table_Info(face, index, &table.tag, &length) == 0;
        table.data.resize(length);
        if (read && length > 0) read = FT_Load_Sfnt_Table(face, table.tag, 0, table.data.data(), &length) == 0;
        tables.push_back(std::move(table));
    }
    FT_Done_Face(face);
    if (!read) return std::nullopt;
    // The sfnt directory must list its tables by ascending tag, because readers may search it by
    // halves.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const std::size_t directory = 12 + 16 * tables.size();
    std::size_t size = directory;
    // Each table starts on a four-byte boundary, so a table of 5 bytes takes 8. The buffer is
    // zero-filled, which supplies the padding.
    for (const Table& table : tables) size += (table.data.size() + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> sfnt(size, 0);
    // The flavour (the wrapped font's version) stands at the same place in both headers.
    std::memcpy(sfnt.data(), bytes.data() + 4, 4);
    const auto tables_count = static_cast<std::uint32_t>(tables.size());
    std::uint32_t power = 1, exponent = 0;
    while (power * 2 <= tables_count) power *= 2, ++exponent;
    put_u16(sfnt, 4, tables_count);
    // These three fields help a binary search of the directory and rest on the largest power of
    // two not above the table count. Ten tables give a power of 8 and an exponent of 3, so the
    // fields are 128, 3 and 160 - 128 = 32.
    put_u16(sfnt, 6, power * 16);
    put_u16(sfnt, 8, exponent);
    put_u16(sfnt, 10, tables_count * 16 - power * 16);
    std::size_t offset = directory;
    for (std::size_t index = 0; index < tables.size(); ++index) {
        const Table& table = tables[index];
        const std::size_t record = 12 + 16 * index;
        put_u32(sfnt, record, static_cast<std::uint32_t>(table.tag));
        put_u32(sfnt, record + 4, table_checksum(table.data.data(), table.data.size()));
        put_u32(sfnt, record + 8, static_cast<std::uint32_t>(offset));
        // The record holds the true length without padding, while the offset below advances by the
        // padded one, in step with the size reserved above.
        put_u32(sfnt, record + 12, static_cast<std::uint32_t>(table.data.size()));
        if (!table.data.empty()) std::memcpy(sfnt.data() + offset, table.data.data(), table.data.size());
        offset += (table.data.size() + 3) & ~std::size_t{3};
    }
    return sfnt;
}

}  // namespace

namespace {

// Every face of a plain font file, read through `ft`; empty when FreeType cannot open it.
std::vector<FontFace> read_faces(FT_Library ft, const FontBytes& shared) {
    std::vector<FontFace> faces;
    FT_Face face = nullptr;
    // Face index -1 opens no particular face; it only checks the format and reports how many faces
    // the file holds.
    if (FT_New_Memory_Face(ft, shared->data(), static_cast<FT_Long>(shared->size()), -1, &face) != 0) return faces;
    const FT_Long count = face->num_faces;
    FT_Done_Face(face);
    for (FT_Long index = 0; index < count; ++index) {
        // A face that will not open is left out, so the result can be shorter than the file's face
        // count. entry.index keeps the place in the file, which is what opening the face again
        // needs.
        if (FT_New_Memory_Face(ft, shared->data(), static_cast<FT_Long>(shared->size()), index, &face) != 0) continue;
        FontFace entry;
        // The typographic family name gathers all weights under one family. query depends on that,
        // since it compares family names exactly and tells weights apart by number.
        entry.family = sfnt_name(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY).value_or(face->family_name ? face->family_name : "");
        entry.style = sfnt_name(face, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY).value_or(face->style_name ? face->style_name : "");
        entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        entry.monospace = FT_IS_FIXED_WIDTH(face);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Without an OS/2 table, or with a weight class of 0 in it, the bold flag decides between
        // 700 and 400.
        entry.weight = os2 && os2->usWeightClass > 0 ? os2->usWeightClass : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
        entry.index = static_cast<std::uint32_t>(index);
        // All faces of a file share one buffer, so a collection is held in memory once.
        entry.bytes = shared;
        FT_Done_Face(face);
        faces.push_back(std::move(entry));
    }
    return faces;
}

}  // namespace

// True when at least one face was read. Data that unpacked_woff declines goes to FreeType
// unchanged, so a WOFF that could not be rebuilt still gets its chance.
bool FontSystem::load_font_data(std::vector<std::uint8_t> bytes) {
    if (!library_->ft || bytes.empty()) return false;
    if (std::optional<std::vector<std::uint8_t>> plain = unpacked_woff(library_->ft, bytes)) bytes = std::move(*plain);
    const std::vector<FontFace> read = read_faces(library_->ft, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    add_faces(read);
    return !read.empty();
}

// Both lists grow by one for each face, so a position in faces_ finds the same face's bytes in
// sources_. Adding to just one of them would shift every later lookup.
void FontSystem::add_faces(std::span<const FontFace> faces) {
    for (const FontFace& face : faces) {
        faces_.push_back(face);
        sources_->push(face.bytes);
    }
}

bool FontSystem::load_system_font(std::string_view pattern_text) {
    if (!FcInit()) return false;
    // A string_view need not end in a zero, which FcNameParse requires.
    const std::string pattern_copy(pattern_text);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_copy.c_str()));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the nearest font it has, so success does not mean that the requested
    // family was found.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool loaded = false;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The path belongs to `match`, so the file is read before that pattern is destroyed. A
        // file that cannot be opened gives no bytes, and load_font_data then returns false. All
        // faces of the file are loaded, not just the matched one.
        std::ifstream in(reinterpret_cast<const char*>(file), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        loaded = load_font_data(std::move(bytes));
    }
    FcPatternDestroy(match);
    return loaded;
}

// The face must be an element of faces_, not a copy, because its index is worked out from its
// address. Although const, the method fills the coverage map and takes no lock.
bool FontSystem::covers(const FontFace& face, char32_t code_point) const {
    const auto position = static_cast<std::size_t>(&face - faces_.data());
    if (position >= faces_.size() || !library_->ft || !face.bytes) return false;
    auto found = library_->coverage.find(position);
    if (found == library_->coverage.end()) {
        FT_Face opened = nullptr;
        if (FT_New_Memory_Face(library_->ft, face.bytes->data(), static_cast<FT_Long>(face.bytes->size()),
                               static_cast<FT_Long>(face.index), &opened) != 0)
            opened = nullptr;
        // A failed open is stored as null too, so a broken face is not tried again for each
        // character.
        found = library_->coverage.emplace(position, opened).first;
    }
    // Glyph index 0 is the missing glyph, so it counts as not covered.
    return found->second && FT_Get_Char_Index(found->second, code_point) != 0;
}

// Returns null when no face is found. The pointer leads into faces_, and a call may itself load
// faces, so a pointer kept from an earlier call or query may no longer be valid.
const FontFace* FontSystem::fallback_for(char32_t code_point, std::uint32_t script) {
    // Characters of no one script (emoji, symbols) spread over many fonts: those ask per block.
    const std::uint64_t whole = (std::uint64_t{script} << 32) | 0xFFFFFFFFu;
    // A block is 128 code points: U+1F600 shifted by 7 gives 0x3EC. No block number reaches
    // 0xFFFFFFFF, so the two kinds of key cannot collide.
    const std::uint64_t block = (std::uint64_t{script} << 32) | (code_point >> 7);
    // A remembered face is checked for this very character, since it was chosen for another one of
    // the same script or block and may lack this one.
    const auto cached = [&](std::uint64_t at) -> const FontFace* {
        auto found = fallbacks_.find(at);
        if (found == fallbacks_.end() || !found->second) return nullptr;
        const FontFace& face = faces_[*found->second];
        return covers(face, code_point) ? &face : nullptr;
    };
    if (const FontFace* face = cached(whole)) return face;
    if (const FontFace* face = cached(block)) return face;
    // The first miss of a script fills its script-wide slot; later misses fill the slot of their
    // block. A slot already present has had its search, so null is returned without asking
    // Fontconfig again.
    const std::uint64_t slot = fallbacks_.contains(whole) ? block : whole;
    if (fallbacks_.contains(slot)) return nullptr;
    // The entry is made before the search, so each early return below leaves it empty and the
    // failure is remembered. Loading a font does not touch fallbacks_, so the reference is still
    // good when the answer is stored.
    auto& answer = fallbacks_[slot];
    if (!FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, code_point);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The set is ordered by closeness to the pattern, so the loop takes the first font that has
    // the character and a file.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::string file_name;
    int file_index = 0;
    for (int at = 0; sorted && at < sorted->nfont; ++at) {
        FcCharSet* charset = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[at], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, code_point) ||
            FcPatternGetString(sorted->fonts[at], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        // The string belongs to the font set, so it is copied before the set is destroyed.
        file_name = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(sorted->fonts[at], FC_INDEX, 0, &file_index);
        break;
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    if (file_name.empty()) return nullptr;
    auto known = library_->files.find(file_name);
    if (known == library_->files.end()) {
        std::ifstream in(file_name, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Noted before loading, because the file's faces are appended from this position on.
        const std::size_t first = faces_.size();
        if (!load_font_data(std::move(bytes))) return nullptr;
        known = library_->files.emplace(file_name, first).first;
        log::info("platform", "[fonts] {} stands in for characters the embedded fonts lack", file_name);
    }
    // A file's faces stand side by side in faces_: if its first is 14, index 2 leads to 16. The
    // range and coverage checks below reject an index that does not lead to a usable face.
    const std::size_t face = known->second + static_cast<std::size_t>(std::max(file_index, 0));
    if (face >= faces_.size() || !covers(faces_[face], code_point)) return nullptr;
    answer = face;
    return &faces_[face];
}

void FontSystem::set_generic_family(Generic generic, std::string family) {
    (generic == Generic::kSansSerif ? sans_ : mono_) = std::move(family);
}

const std::string& FontSystem::generic_family(Generic generic) const {
    return generic == Generic::kSansSerif ? sans_ : mono_;
}

bool FontSystem::has_family(std::string_view family) const {
    return std::any_of(faces_.begin(), faces_.end(), [&](const FontFace& face) { return face.family == family; });
}

// The two generic names are resolved through the installed pair. A family without faces falls back
// to the sans-serif one if loaded, then to the first face; null means that no face is loaded.
const FontFace* FontSystem::query(std::string_view family, std::uint16_t weight, bool italic) const {
    if (family == "sans-serif") return query(Generic::kSansSerif, weight, italic);
    if (family == "monospace") return query(Generic::kMonospace, weight, italic);
    const FontFace* best = nullptr;
    int best_score = 0;
    for (const FontFace& face : faces_) {
        if (face.family != family) continue;
        // The slant penalty exceeds any weight distance, so an upright face of the wrong weight
        // beats an italic one of the right weight when upright is wanted. On equal scores the face
        // loaded first stays.
        const int score = (face.italic == italic ? 0 : 100000) + weight_distance(face.weight, weight);
        if (!best || score < best_score) {
            best = &face;
            best_score = score;
        }
    }
    if (best) return best;
    if (family != sans_ && has_family(sans_)) return query(sans_, weight, italic);
    return faces_.empty() ? nullptr : &faces_.front();
}

const FontFace* FontSystem::query(Generic generic, std::uint16_t weight, bool italic) const {
    const std::string& family = generic_family(generic);
    if (has_family(family)) return query(std::string_view(family), weight, italic);
    // A pair naming fonts this machine lacks: the shaping layer's own fallback is any face of
    // the right kind, monospace for code.
    const FontFace* best = nullptr;
    for (const FontFace& face : faces_) {
        if (generic == Generic::kMonospace && !face.monospace) continue;
        if (!best || (face.italic == italic && weight_distance(face.weight, weight) < weight_distance(best->weight, weight)))
            best = &face;
    }
    // With no monospace face loaded, code is drawn with the first face there is.
    return best ? best : (faces_.empty() ? nullptr : &faces_.front());
}

// Names match exactly, letter case included; any other text gives nullopt and leaves the default
// to the caller.
std::optional<FontChoice> font_choice_from_name(std::string_view name) {
    if (name == "IBM Plex Sans") return FontChoice::Plex;
    if (name == "Geist") return FontChoice::Geist;
    if (name == "System default") return FontChoice::System;
    return std::nullopt;
}

FontPair FontPair::for_choice(FontChoice choice) {
    switch (choice) {
    case FontChoice::Plex: return plex();
    case FontChoice::Geist: return geist();
    case FontChoice::System: return system();
    }
    return plex();
}

// Loads nothing and only stores the two names. Generic queries read them at each call, so a new
// pair takes effect with the next query.
void FontPair::install(FontSystem& fonts) const {
    fonts.set_generic_family(Generic::kSansSerif, text);
    fonts.set_generic_family(Generic::kMonospace, code);
}

namespace {

// The embedded files' faces, read once for the process: the frame thread, the pool's measuring
// and every text-preparing job build a font system of their own, and each would otherwise inflate
// the WOFF files and parse every face again. An entry without faces is a file the build lacked or
// FreeType refused.
const std::vector<std::vector<FontFace>>& embedded_faces() {
    // Initialising a local static is thread-safe: the first caller does the reading while others
    // wait, and afterwards the list is only read.
    static const std::vector<std::vector<FontFace>> files = [] {
        std::vector<std::vector<FontFace>> read;
        FT_Library ft = nullptr;
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
        for (const EmbeddedFont& font : embedded_fonts()) {
            if (!ft || font.bytes.empty()) {
                // The empty entry keeps this list in step with embedded_fonts(), whose entries
                // install_embedded_fonts looks up by the same index.
                read.emplace_back();
                continue;
            }
            std::vector<std::uint8_t> bytes(font.bytes.begin(), font.bytes.end());
            if (std::optional<std::vector<std::uint8_t>> plain = unpacked_woff(ft, bytes)) bytes = std::move(*plain);
            read.push_back(read_faces(ft, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))));
        }
        // The faces keep only their bytes: each font system opens its own FreeType faces.
        if (ft) FT_Done_FreeType(ft);
        return read;
    }();
    return files;
}

}  // namespace

void install_embedded_fonts(FontSystem& fonts) {
    const std::vector<std::vector<FontFace>>& files = embedded_faces();
    for (std::size_t file = 0; file < files.size(); ++file) {
        if (!files[file].empty()) {
            fonts.add_faces(files[file]);
            continue;
        }
        // The build found no file for this family (or it did not parse): a system face stands in.
        const std::string_view name = embedded_fonts()[file].name;
        const bool mono = name.find("Mono") != std::string_view::npos;
        const bool loaded = fonts.load_system_font(mono ? "monospace" : "sans-serif");
        log::warn("platform", "[fonts] embedded font {} is missing; {} stands in", name,
                  loaded ? (mono ? "the system monospace font" : "the system sans-serif font") : "nothing");
    }
    // Leaves a default pair in place; installing another pair afterwards replaces both names.
    FontPair::plex().install(fonts);
}

}  // namespace velmar::platform
