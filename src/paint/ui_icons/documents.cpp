// The icon documents drawn here: the solid carets, the stroked line-art icons, the dots, the
// development glyph, the mark and the wordmark. The other glyphs come from the icon package
// (outline_documents, generated at build time).
#include "paint/ui_icons/documents.hpp"

#include <cassert>
#include <string>
#include <vector>

#include "paint/ui_icons/icon_set.hpp"

namespace velmar::ui_icons {
namespace {

// Leaves the svg start tag open, so whatever follows must add attributes or the closing bracket.
// The solid carets close it at once. Drawings on another grid, such as the 32-unit terminal or the
// wordmark, write out their own root element.
#define VELMAR_SVG "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\""
// Closes the start tag and adds an unpainted rectangle over the whole 256 x 256 view, so the
// geometry spans the full square even where the strokes stop short of it. Each entry still has to
// end with its own closing svg tag.
#define VELMAR_LINE_ART VELMAR_SVG "><rect width=\"256\" height=\"256\" fill=\"none\"/>"
// The # operator turns the argument into text as written, so 16 becomes stroke-width="16", while a
// macro name passed here would appear as its name. The leading space keeps it apart from the
// attribute before it. Round caps reach half the width past an end point: a 16-unit line ending at
// x = 216 is painted to 224.
#define VELMAR_PEN(width) \
    " stroke=\"currentColor\" stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-width=\"" #width "\""
// Without fill none, SVG would fill closed shapes and even open polylines with its initial black.
// The x icon can use the bare pen because a line has no interior. The small dots take neither
// macro, which makes them solid discs.
#define VELMAR_S16 " fill=\"none\"" VELMAR_PEN(16)
#define VELMAR_S24 " fill=\"none\"" VELMAR_PEN(24)
// A complete metadata element, which SVG does not paint. It must come after the root's start tag
// is closed, not among its attributes. The c2pa prefix is bound on the manifest element itself, so
// the roots that include this need not declare it.
#define VELMAR_CREDENTIALS                                                                      \
    "<metadata><c2pa:manifest xmlns:c2pa=\"http://c2pa.org/ns/1.0\"><c2pa:claim"              \
    " c2pa:generator=\"velmar\" c2pa:format=\"image/svg+xml\"/></c2pa:manifest></metadata>"

// A name must match one from IconSet::names() exactly, or its entry is not handed out; the order
// here is free. Holes in filled shapes depend on direction: under SVG's default nonzero rule the
// inner outline must run opposite to the outer one. In the mark, the D runs clockwise from 14,14
// and its inner outline anticlockwise from 26,26; reversing one of them would fill the letter
// solid. The wordmark's letters stand 66.25 units apart (262 to 328.25), so a change to one
// letter's width moves the coordinates of those after it.
constexpr IconDocument kDrawn[] = {
    // Solid: at table-chevron size a thin stroke would alias; left mirrors right.
    {"caret-right", VELMAR_SVG "><path fill=\"currentColor\" d=\"M88,40L184,128L88,216Z\"/></svg>"},
    {"caret-down", VELMAR_SVG "><path fill=\"currentColor\" d=\"M40,88L216,88L128,184Z\"/></svg>"},
    {"caret-left", VELMAR_SVG "><path fill=\"currentColor\" d=\"M168,40L72,128L168,216Z\"/></svg>"},

    {"x", VELMAR_LINE_ART "<line x1=\"200\" y1=\"56\" x2=\"56\" y2=\"200\"" VELMAR_PEN(16) "/>"
          "<line x1=\"200\" y1=\"200\" x2=\"56\" y2=\"56\"" VELMAR_PEN(16) "/></svg>"},
    {"plus", VELMAR_LINE_ART "<line x1=\"40\" y1=\"128\" x2=\"216\" y2=\"128\"" VELMAR_S16 "/>"
             "<line x1=\"128\" y1=\"40\" x2=\"128\" y2=\"216\"" VELMAR_S16 "/></svg>"},
    {"corners-out", VELMAR_LINE_ART "<polyline points=\"168 48 208 48 208 88\"" VELMAR_S16 "/>"
                    "<polyline points=\"88 208 48 208 48 168\"" VELMAR_S16 "/>"
                    "<polyline points=\"208 168 208 208 168 208\"" VELMAR_S16 "/>"
                    "<polyline points=\"48 88 48 48 88 48\"" VELMAR_S16 "/></svg>"},
    {"arrow-square-out", VELMAR_LINE_ART "<polyline points=\"216 104 216 40 152 40\"" VELMAR_S16 "/>"
                         "<line x1=\"136\" y1=\"120\" x2=\"216\" y2=\"40\"" VELMAR_S16 "/>"
                         "<path d=\"M184,136v72a8,8,0,0,1-8,8H48a8,8,0,0,1-8-8V80a8,8,0,0,1,8-8h72\"" VELMAR_S16 "/></svg>"},
    {"grid-four", VELMAR_LINE_ART "<rect x=\"48\" y=\"48\" width=\"160\" height=\"160\" rx=\"8\"" VELMAR_S16 "/>"
                  "<line x1=\"128\" y1=\"48\" x2=\"128\" y2=\"208\"" VELMAR_S16 "/>"
                  "<line x1=\"48\" y1=\"128\" x2=\"208\" y2=\"128\"" VELMAR_S16 "/></svg>"},
    {"rows", VELMAR_LINE_ART "<rect x=\"40\" y=\"144\" width=\"176\" height=\"56\" rx=\"8\"" VELMAR_S16 "/>"
             "<rect x=\"40\" y=\"56\" width=\"176\" height=\"56\" rx=\"8\"" VELMAR_S16 "/></svg>"},
    {"arrows-clockwise", VELMAR_LINE_ART "<polyline points=\"168 96 216 96 216 48\"" VELMAR_S16 "/>"
                         "<path d=\"M65.8,65.8A88,88,0,0,1,190.2,65.8L216,96\"" VELMAR_S16 "/>"
                         "<polyline points=\"88 160 40 160 40 208\"" VELMAR_S16 "/>"
                         "<path d=\"M190.2,190.2A88,88,0,0,1,65.8,190.2L40,160\"" VELMAR_S16 "/></svg>"},
    {"wave-sine", VELMAR_LINE_ART "<path d=\"M24,128C36,101,56,64,78,64c40,0,60,128,100,128c22,0,42-37,54-64\"" VELMAR_S16 "/></svg>"},
    {"tag", VELMAR_LINE_ART "<path d=\"M42.34,138.34A8,8,0,0,1,40,132.69V40h92.69a8,8,0,0,1,5.65,2.34l99.32,99.32a8,8,0,0,1,0,11.31"
            "L153,237.66a8,8,0,0,1-11.31,0Z\"" VELMAR_S16 "/><circle cx=\"84\" cy=\"84\" r=\"12\"/></svg>"},
    {"eye", VELMAR_LINE_ART "<path d=\"M128,56C48,56,16,128,16,128s32,72,112,72,112-72,112-72S208,56,128,56Z\"" VELMAR_S16 "/>"
            "<circle cx=\"128\" cy=\"128\" r=\"40\"" VELMAR_S16 "/></svg>"},
    {"square-split-horizontal", VELMAR_LINE_ART "<rect x=\"48\" y=\"48\" width=\"160\" height=\"160\" rx=\"8\"" VELMAR_S16 "/>"
                                "<line x1=\"128\" y1=\"48\" x2=\"128\" y2=\"208\"" VELMAR_S16 "/></svg>"},
    {"envelope-simple", VELMAR_LINE_ART "<path d=\"M32,56H224V192a8,8,0,0,1-8,8H40a8,8,0,0,1-8-8V56Z\"" VELMAR_S16 "/>"
                        "<polyline points=\"224 56 128 144 32 56\"" VELMAR_S16 "/></svg>"},
    {"table", VELMAR_LINE_ART "<path d=\"M32,56H224V192a8,8,0,0,1-8,8H40a8,8,0,0,1-8-8V56Z\"" VELMAR_S16 "/>"
              "<line x1=\"32\" y1=\"104\" x2=\"224\" y2=\"104\"" VELMAR_S16 "/>"
              "<line x1=\"32\" y1=\"152\" x2=\"224\" y2=\"152\"" VELMAR_S16 "/>"
              "<line x1=\"88\" y1=\"104\" x2=\"88\" y2=\"200\"" VELMAR_S16 "/></svg>"},
    {"chart-bar", VELMAR_LINE_ART "<polyline points=\"48 208 48 136 96 136\"" VELMAR_S16 "/>"
                  "<line x1=\"224\" y1=\"208\" x2=\"32\" y2=\"208\"" VELMAR_S16 "/>"
                  "<polyline points=\"96 208 96 88 152 88\"" VELMAR_S16 "/>"
                  "<polyline points=\"152 208 152 40 208 40 208 208\"" VELMAR_S16 "/></svg>"},
    {"info", VELMAR_LINE_ART "<circle cx=\"128\" cy=\"128\" r=\"96\"" VELMAR_S16 "/>"
             "<path d=\"M120,120a8,8,0,0,1,8,8v40a8,8,0,0,0,8,8\"" VELMAR_S16 "/>"
             "<circle cx=\"124\" cy=\"84\" r=\"12\"/></svg>"},
    {"graph", VELMAR_LINE_ART "<circle cx=\"96\" cy=\"56\" r=\"24\"" VELMAR_S16 "/>"
              "<circle cx=\"128\" cy=\"128\" r=\"24\"" VELMAR_S16 "/>"
              "<circle cx=\"200\" cy=\"104\" r=\"24\"" VELMAR_S16 "/>"
              "<circle cx=\"200\" cy=\"184\" r=\"24\"" VELMAR_S16 "/>"
              "<circle cx=\"56\" cy=\"192\" r=\"24\"" VELMAR_S16 "/>"
              "<line x1=\"105.75\" y1=\"77.93\" x2=\"118.25\" y2=\"106.07\"" VELMAR_S16 "/>"
              "<line x1=\"150.77\" y1=\"120.41\" x2=\"177.23\" y2=\"111.59\"" VELMAR_S16 "/>"
              "<line x1=\"146.94\" y1=\"142.73\" x2=\"181.06\" y2=\"169.27\"" VELMAR_S16 "/>"
              "<line x1=\"110.06\" y1=\"143.94\" x2=\"73.94\" y2=\"176.06\"" VELMAR_S16 "/></svg>"},
    {"minus-bold", VELMAR_LINE_ART "<line x1=\"40\" y1=\"128\" x2=\"216\" y2=\"128\"" VELMAR_S24 "/></svg>"},
    {"plus-bold", VELMAR_LINE_ART "<line x1=\"40\" y1=\"128\" x2=\"216\" y2=\"128\"" VELMAR_S24 "/>"
                  "<line x1=\"128\" y1=\"40\" x2=\"128\" y2=\"216\"" VELMAR_S24 "/></svg>"},
    {"caret-double-left-bold", VELMAR_LINE_ART "<polyline points=\"200 208 120 128 200 48\"" VELMAR_S24 "/>"
                               "<polyline points=\"120 208 40 128 120 48\"" VELMAR_S24 "/></svg>"},
    {"caret-double-right-bold", VELMAR_LINE_ART "<polyline points=\"56 48 136 128 56 208\"" VELMAR_S24 "/>"
                                "<polyline points=\"136 48 216 128 136 208\"" VELMAR_S24 "/></svg>"},
    {"caret-double-up-bold", VELMAR_LINE_ART "<polyline points=\"48 208 128 128 208 208\"" VELMAR_S24 "/>"
                             "<polyline points=\"48 128 128 48 208 128\"" VELMAR_S24 "/></svg>"},
    {"caret-double-down-bold", VELMAR_LINE_ART "<polyline points=\"48 48 128 128 208 48\"" VELMAR_S24 "/>"
                               "<polyline points=\"48 128 128 208 208 128\"" VELMAR_S24 "/></svg>"},

    {"dots-three", VELMAR_LINE_ART "<circle cx=\"60\" cy=\"128\" r=\"12\"/><circle cx=\"128\" cy=\"128\" r=\"12\"/>"
                   "<circle cx=\"196\" cy=\"128\" r=\"12\"/></svg>"},
    {"dots-three-vertical", VELMAR_LINE_ART "<circle cx=\"128\" cy=\"60\" r=\"12\"/><circle cx=\"128\" cy=\"128\" r=\"12\"/>"
                            "<circle cx=\"128\" cy=\"196\" r=\"12\"/></svg>"},

    // A terminal window with a prompt, on its own 32-unit grid.
    {"development", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
                    "<defs><style>.cls-1{fill:none;}</style></defs><title>development</title>"
                    "<path d=\"M27,5H5A2,2,0,0,0,3,7V25a2,2,0,0,0,2,2H27a2,2,0,0,0,2-2V7A2,2,0,0,0,27,5Zm0,20H5V10H27Z\"/>"
                    "<path d=\"M8.6,13.4,10,12l4,4-4,4-1.4-1.4L11.2,16Z\"/>"
                    "<path d=\"M16,19h7v2H16Z\"/>"
                    "<path d=\"M6,7h2V8.6H6Zm3,0h2V8.6H9Z\"/>"
                    "<rect id=\"_Transparent_Rectangle_\" data-name=\"&lt;Transparent Rectangle&gt;\" class=\"cls-1\""
                    " width=\"32\" height=\"32\"/></svg>"},

    // The maker's mark: a D enclosing a bolt.
    {"dravolt-mark", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 96 96\">" VELMAR_CREDENTIALS
                     "<path fill=\"#7ACAC5\" d=\"M14,14H50A34,34,0,0,1,50,82H14ZM26,26V70H50A22,22,0,0,0,50,26Z\"/>"
                     "<path fill=\"#7ACAC5\" d=\"M54,30L38,52H49L44,66L62,44H51L57,30Z\"/></svg>"},

    {"platform-wordmark", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2560.00 212.48\">" VELMAR_CREDENTIALS
                          "<path fill=\"currentColor\" d=\"M0,0H226Q262,0,262,36V92Q262,128,226,128H36V212.48H0ZM36,36V92H226V36Z\"/>"
                          "<path fill=\"currentColor\" d=\"M328.25,0H364.25V176.48H590.25V212.48H328.25Z\"/>"
                          "<path fill=\"currentColor\" d=\"M656.5,212.48L766.5,0H808.5L918.5,212.48H878.5L851.5,152H723.5L696.5,212.48ZM738.5,116H836.5L787.5,22Z\"/>"
                          "<path fill=\"currentColor\" d=\"M984.75,0H1246.75V36H1133.75V212.48H1097.75V36H984.75Z\"/>"
                          "<path fill=\"currentColor\" d=\"M1313,0H1575V36H1349V88H1549V124H1349V212.48H1313Z\"/>"
                          "<path fill=\"currentColor\" d=\"M1677.25,0H1867.25Q1903.25,0,1903.25,36V176.48Q1903.25,212.48,1867.25,212.48H1677.25Q1641.25,212.48,1641.25,176.48V36Q1641.25,0,1677.25,0ZM1677.25,36V176.48H1867.25V36Z\"/>"
                          "<path fill=\"currentColor\" d=\"M1969.5,0H2195.5Q2231.5,0,2231.5,36V92Q2231.5,128,2195.5,128H2173.5L2231.5,212.48H2187.5L2129.5,128H2005.5V212.48H1969.5ZM2005.5,36V92H2195.5V36Z\"/>"
                          "<path fill=\"currentColor\" d=\"M2297.75,212.48V0H2341.75L2428.75,128L2515.75,0H2559.75V212.48H2523.75V58L2445.75,176H2411.75L2333.75,58V212.48Z\"/>"
                          "</svg>"},
};

#undef VELMAR_SVG
#undef VELMAR_LINE_ART
#undef VELMAR_PEN
#undef VELMAR_S16
#undef VELMAR_S24
#undef VELMAR_CREDENTIALS

// Scans in order and returns a view of the table's own text, not a copy, so that text must outlive
// the result. The first match wins if a name occurs twice. An empty view means not found, so an
// entry with an empty svg counts as missing.
std::string_view find(std::span<const IconDocument> documents, std::string_view name) {
    for (const IconDocument& document : documents)
        if (document.name == name) return document.svg;
    return {};
}

}  // namespace

// Holds one entry per name in the order of IconSet::names(), so a position in one list is the same
// position in the other. Every call returns the same storage, and the span stays valid until
// statics are destroyed at exit because the vector is not changed after it is built.
std::span<const IconDocument> icon_documents() {
    // A local static is initialised once, even if several threads make the first call together.
    // The lambda lets the vector be filled and still be const afterwards.
    static const std::vector<IconDocument> kAll = [] {
        std::vector<IconDocument> all;
        for (std::string_view name : IconSet::names()) {
            // Drawings in this table come first, so one that shares its name with a packaged icon
            // takes its place. For grid-four the search ends here; a name absent from kDrawn gives
            // an empty view and goes on to the outline documents.
            std::string_view svg = find(kDrawn, name);
            if (svg.empty()) svg = find(outline_documents(), name);
            // The string literal is always true and only adds words to the failure message. Where
            // NDEBUG is defined the check is compiled out, and the name is stored with an empty
            // svg, which keeps the positions in step with names().
            assert(!svg.empty() && "every built-in icon name has a document");
            // Both fields refer to text held elsewhere, so the names and the documents have to
            // stay alive as long as this list.
            all.push_back({name, svg});
        }
        return all;
    }();
    return kAll;
}

}  // namespace velmar::ui_icons
