# The parts of the page's script that need no browser, each loaded before page.js, which
# uses them; one list for the page and for their tests under node.
set(TALIVORNEXA_PAGE_PARTS cells.js fit.js keys.js printed.js turns.js)
