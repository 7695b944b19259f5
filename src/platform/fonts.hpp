#pragma once
// The font database of the client: font files loaded from memory (the embedded families) or
// from the system through fontconfig, grouped by family, weight and style, with the generic
// sans-serif and monospace families that texts ask for. FreeType parses the files; shaping and
// rasterising (HarfBuzz, FreeType) build on the faces found here.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::platform {

struct FontFace {
    std::string family;  // typographic family when the file has one ("IBM Plex Sans")
    std::string style;   // "Regular", "SemiBold Italic", ...
    std::uint16_t weight = 400;
    bool italic = false;
    bool monospace = false;
    std::uint32_t index = 0;  // face in its file (collections hold several)
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // the file, kept for the face's life
};

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The files of the font system's faces by face index, readable from any thread: the glyph
// rasteriser's worker finds faces here that were added after it started (fallback faces).
class FontSources {
public:
    FontBytes at(std::size_t face) const;
    void push(FontBytes bytes);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<FontBytes> files_;
};

enum class Generic : std::uint8_t { kSansSerif, kMonospace };

class FontSystem {
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // Adds every face of the file; false when FreeType cannot read it.
    bool load_font_data(std::vector<std::uint8_t> bytes);
    // Adds faces read once elsewhere, sharing their files (the embedded families enter this way).
    void add_faces(std::span<const FontFace> faces);
    // Adds the system font that fontconfig picks for the pattern ("sans-serif", "Courier New").
    bool load_system_font(std::string_view pattern);

    void set_generic_family(Generic generic, std::string family);
    const std::string& generic_family(Generic generic) const;

    // Closest face of a family: same style first, then the nearest weight (CSS rules: below 400
    // prefer lighter, above 500 prefer heavier). A generic family resolves through its name;
    // an unknown family falls back to the generic sans-serif family, then to any face.
    const FontFace* query(std::string_view family, std::uint16_t weight, bool italic) const;
    const FontFace* query(Generic generic, std::uint16_t weight, bool italic) const;
    bool has_family(std::string_view family) const;
    std::span<const FontFace> faces() const { return faces_; }
    std::shared_ptr<const FontSources> sources() const { return sources_; }

    // A system face that has the character, for text the embedded faces lack. Fontconfig is asked
    // once per script (the caller's script tag): later characters of that script reuse the
    // answer, or its absence. Nothing when no installed font has the character.
    const FontFace* fallback_for(char32_t code_point, std::uint32_t script);
    // Whether the face has a glyph for the character.
    bool covers(const FontFace& face, char32_t code_point) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
    std::vector<FontFace> faces_;
    std::shared_ptr<FontSources> sources_ = std::make_shared<FontSources>();
    std::unordered_map<std::uint64_t, std::optional<std::size_t>> fallbacks_;  // script (and block) -> face
    std::string sans_ = "sans-serif";
    std::string mono_ = "monospace";
};

// One embedded font file: its name and bytes compiled into the program.
struct EmbeddedFont {
    std::string_view name;
    std::span<const std::uint8_t> bytes;  // empty when the file was missing at build time
};
// The twelve embedded files in load order.
std::span<const EmbeddedFont> embedded_fonts();

enum class FontChoice : std::uint8_t { Plex = 0, Geist = 1, System = 2 };
std::optional<FontChoice> font_choice_from_name(std::string_view name);

// The text and code families of a user-interface font choice.
struct FontPair {
    std::string text;
    std::string code;
    static FontPair plex() { return {"IBM Plex Sans", "JetBrains Mono"}; }
    static FontPair geist() { return {"Geist", "Geist Mono"}; }
    static FontPair system() { return {"Arial", "Courier New"}; }
    static FontPair for_choice(FontChoice choice);
    // Sets the generic sans-serif and monospace families; nothing else changes.
    void install(FontSystem& fonts) const;
};

// Loads the embedded files in order, then installs the Plex pair. A file missing from the build
// is replaced by a system font with one log line. The files are inflated and their faces read
// once for the process; every font system shares them.
void install_embedded_fonts(FontSystem& fonts);

}  // namespace velmar::platform
