/*
 * Draws the title screen. Eight blank lines push a six-line box down to row 9, and the title is
 * then rewritten inside it in colours 1 to 7. Those rewrites use an absolute row and column, so
 * they depend on the clear and the line count before them.
 */
#include "run/title_screen.h"

#include <array>
#include <chrono>
#include <string>

#include "console/cp437.h"

namespace {

using std::chrono::milliseconds;

constexpr int BOX_FIRST_ROW = 9;
constexpr int TITLE_ROW = 10;
// The box spans columns 21 to 61; eleven characters from column 36 to 46 centre on its middle, 41.
constexpr int TITLE_COL = 36;
constexpr int TITLE_BACKGROUND = 0;
constexpr int FIRST_COLOR = 1;
constexpr int LAST_COLOR = 7;
constexpr int WRITES_PER_COLOR = 20;
// 140 writes in about two seconds, then about one second more with the last colour.
constexpr milliseconds WRITE_PAUSE{14};
constexpr milliseconds FINAL_PAUSE{1000};

// Built on the first call and kept; `side` comes first because `lines` copies it.
const std::array<std::string, 6>& box_lines() {
    static const std::string side =
        cp437::from_utf8("                    ║                                       ║");
    static const std::array<std::string, 6> lines{
        cp437::from_utf8("                    ╔═══════════════════════════════════════╗"),
        side,
        side,
        cp437::from_utf8("                    ║       CREATED BY: KESTRAVOLINDE       ║"),
        cp437::from_utf8("                    ║            (A.K.A. Quorvex)           ║"),
        cp437::from_utf8("                    ╚═══════════════════════════════════════╝"),
    };
    return lines;
}

}  // namespace

void show_title(Console& console) {
    console.console_setup();
    console.clear_screen();
    for (int row = 1; row < BOX_FIRST_ROW; ++row)
        console.put_line("");
    for (const std::string& line : box_lines())
        console.put_line(line);
    for (int color = FIRST_COLOR; color <= LAST_COLOR; ++color) {
        for (int i = 0; i < WRITES_PER_COLOR; ++i) {
            // put_line leaves the title's row, so each write has to locate again.
            console.locate(TITLE_ROW, TITLE_COL);
            console.set_colors(color, TITLE_BACKGROUND);
            console.put_line(PROGRAM_TITLE);
            console.pause(WRITE_PAUSE);
        }
    }
    console.pause(FINAL_PAUSE);
}
