/*
 * Clears the screen and writes the thanks as plain lines, pushed down by blank rows and centred by
 * spaces typed into the texts.
 */
#include "run/closing_screen.h"

#include <string>

#include "run/title_screen.h"

namespace {

constexpr int BLANK_ROWS_ABOVE = 10;

}  // namespace

void show_closing(Console& console) {
    console.clear_screen();
    for (int i = 0; i < BLANK_ROWS_ABOVE; ++i)
        console.put_line("");
    console.put_line("                         Dravenholt ");
    console.put_line("");
    // With a std::string as one operand, + can join the literal before it and the one after it.
    console.put_line("                        Thank you for using " + std::string(PROGRAM_TITLE) +
                     "!!!!");
    console.put_line("          Special thanks to:  Ostergrift ( Technical Consultant )");
}
