#pragma once

#include <cstdint>
#include <string_view>

#include "content/value_category.h"

constexpr std::int16_t STATEMENT_COUNT = 100;

struct StatementEntry {
    std::string_view statement_text;
    ValueCategory category;
};

// The built-in statements, read in order through one reading position.
class StatementTable {
  public:
    // The entry at the reading position; the position moves to the next entry. Past
    // the last entry it returns the last entry again and the position stays at
    // STATEMENT_COUNT + 1.
    StatementEntry read_next();
    // Back to entry 1.
    void rewind() { position_ = 1; }
    // The number of the entry the next read_next returns.
    int position() const { return position_; }

  private:
    int position_ = 1;
};

// Entry `number` (1 to STATEMENT_COUNT) of the table, without moving any position; a
// number outside gives the nearer end.
const StatementEntry& statement_entry(int number);
