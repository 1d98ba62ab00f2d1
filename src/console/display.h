#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "console/screen.h"

// What a prompt asks for.
enum class ReplyKind { Text, Number };

// Shows the screen to the user: on a terminal, or as plain lines. The screen tells it
// about scrolls and clears; the console tells it when the user must see the screen.
class Display : public ScreenObserver {
  public:
    // Before the program waits for a reply.
    virtual void show(const Screen& screen) = 0;
    // At a prompt, before `show`: what a prompt key kept at the last one is about to be
    // typed again after it, so that from here the screen holds the reply.
    virtual void before_resumed_reply(const Screen&) {}
    // The keyboard is about to block for more input: all that was written, echoed keys
    // included, must be visible now.
    virtual void before_wait(const Screen& screen) { show(screen); }
    // The reply typed so far (code page 437) before each key is read, from the prompt's
    // start on: for a view of the reply beside the screen.
    virtual void reply_typed(std::string_view /*reply*/, ReplyKind) {}
    // After Enter ended a reply; `echoed_by_terminal` when the terminal showed it itself.
    virtual void after_input(const Screen&, bool /*echoed_by_terminal*/) {}
    // Ctrl-L at a prompt: the terminal may show anything, so every cell is drawn again.
    virtual void redraw(const Screen&) {}
    // A pause the user is meant to see; only a terminal takes time for it, and redraws
    // the screen whenever `redraw_typed` says Ctrl-L was typed.
    virtual void pause(const Screen&, std::chrono::milliseconds,
                       const std::function<bool()>& /*redraw_typed*/) {}
    // The run is over, whichever way: the last screen is left as it stands.
    virtual void finish(const Screen& screen) = 0;
};
