# Puts the page together as one file that needs nothing beside it: the style sheet, the
# font, the page's scripts (its lines; its parts, then page.js; the printing; the start)
# and the program (its WebAssembly inside) written into it.
# cmake -DTEMPLATE=... -DSTYLE=... -DFONT=... -DLINES=... -DPARTS=a.js,b.js -DPAGE=... -DPRINT=...
#       -DSTART=... -DPROGRAM=... -DOUTPUT=... -P
file(READ ${STYLE} STYLE_CSS)
file(READ ${FONT} FONT_JS)
file(READ ${LINES} LINES_JS)
set(PAGE_JS "")
string(REPLACE "," ";" parts "${PARTS}")
foreach(part IN LISTS parts ITEMS ${PAGE})
  file(READ ${part} text)
  string(APPEND PAGE_JS "${text}\n")
endforeach()
file(READ ${PRINT} PRINT_JS)
file(READ ${START} START_JS)
file(READ ${PROGRAM} PROGRAM_JS)
foreach(script IN ITEMS FONT_JS LINES_JS PAGE_JS PRINT_JS START_JS PROGRAM_JS)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and would end its element early")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
