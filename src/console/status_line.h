#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line of news on a terminal, written over in place and wiped when done, so that the
// row is left as it was found. Nothing is written when the descriptor is no terminal.
class StatusLine {
  public:
    explicit StatusLine(int fd);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Replaces what the line shows; cut to the terminal's width, so it never wraps.
    void show(std::string_view text);
    void clear();

  private:
    void put(std::string_view bytes);

    int fd_;
    std::string shown_;
};
