#include "content/statement_table.h"

// Past the last entry the position stays just beyond it and the last entry comes back,
// so a stray extra read stays inside the table.
StatementEntry StatementTable::read_next() {
    const StatementEntry& entry = statement_entry(position_);
    if (position_ <= STATEMENT_COUNT) ++position_;
    return entry;
}
