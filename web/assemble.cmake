# Puts the page together as one file that needs nothing beside it: the style sheet, the
# font, the page's script and the program (its WebAssembly inside) written into it.
# cmake -DTEMPLATE=... -DSTYLE=... -DFONT=... -DLINES=... -DPAGE=... -DPROGRAM=... -DOUTPUT=... -P
file(READ ${STYLE} STYLE_CSS)
file(READ ${FONT} FONT_JS)
file(READ ${LINES} LINES_JS)
file(READ ${PAGE} PAGE_JS)
file(READ ${PROGRAM} PROGRAM_JS)
foreach(script IN ITEMS FONT_JS LINES_JS PAGE_JS PROGRAM_JS)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and would end its element early")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
