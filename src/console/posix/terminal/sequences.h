#pragma once

#include <string>

#include "console/posix/terminal/capabilities.h"

// The control sequences the renderer sends, each in its ANSI form (ECMA-48 and the DEC
// private modes) and as one terminal takes it. Parameters are numbered as terminfo
// numbers them: rows and columns from 0, counts from 1, colours as ANSI indexes 0-15.

// The ANSI form in its shortest spelling: a count of 1 left out, ESC [ H for the top left.
std::string ansi_sequence(Capability cap, int p1 = 0, int p2 = 0);

// The code of `cap` in an SGR sequence, where several go in one (ESC [ 36 ; 44 m): for
// `Reset`, `Bold`, and `Foreground` and `Background` of `color`.
int sgr_code(Capability cap, int color = 0);

// The bytes of `cap` on this terminal: the ANSI form where its entry spells the
// capability so, else the entry's own string with the parameters filled in.
std::string sequence(const TerminalCaps& caps, Capability cap, int p1 = 0, int p2 = 0);

// The whole terminal of `rows` rows as the scroll region again (ESC [ r).
std::string whole_screen_scrolls(const TerminalCaps& caps, int rows);

// The bytes of one change of colours and bold: the codes of those the entry has in the
// ANSI form together in one SGR sequence, the entry's own strings for the others.
class PenSequence {
  public:
    explicit PenSequence(const TerminalCaps& caps) : caps_(caps) {}

    // `cap`: `Reset`, `Bold`, `DefaultColors`, or `Foreground` or `Background` of `color`.
    void add(Capability cap, int color = 0);
    // One code in the ANSI form (39 and 49: the terminal's own colours, of an ANSI `op`).
    void add_code(int code);
    std::string bytes();

  private:
    void flush();

    const TerminalCaps& caps_;
    std::string codes_;
    std::string bytes_;
};
