# The web site: index.html, the program built to WebAssembly with the page that runs it,
# all in the one file.
set(TALIVORNEXA_UNIFONT "/usr/share/unifont/unifont.hex" CACHE FILEPATH
  "GNU Unifont's glyphs in its .hex form, from which the page's font is made")
set(web ${CMAKE_SOURCE_DIR}/web)

# The program waits for keys and the clock inside the browser's event loop (Asyncify), and
# is one script with its WebAssembly in it, so that the page also works from a file. The
# script only defines talivornexaProgram, which web/start.js calls to make the program
# anew for each run: nothing of a finished run's memory is carried into the next.
target_link_options(talivornexa PRIVATE -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sSINGLE_FILE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sMODULARIZE
  -sEXPORT_NAME=talivornexaProgram)

# The font maker runs under node at build time (one file: this loader fetches a .wasm
# beside it by URL, which node takes for no path).
add_executable(talivornexa_font_bitmap ${web}/font_bitmap.cpp ${CMAKE_SOURCE_DIR}/src/console/cp437.cpp)
target_include_directories(talivornexa_font_bitmap PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(talivornexa_font_bitmap PRIVATE talivornexa_warnings)
target_link_options(talivornexa_font_bitmap PRIVATE -sNODERAWFS -sENVIRONMENT=node -sSINGLE_FILE)
set(font_js ${CMAKE_BINARY_DIR}/font.js)
add_custom_command(OUTPUT ${font_js}
  COMMAND node $<TARGET_FILE:talivornexa_font_bitmap> ${TALIVORNEXA_UNIFONT} ${font_js}
  DEPENDS talivornexa_font_bitmap ${TALIVORNEXA_UNIFONT} VERBATIM)

# page.js's parts that node tests on their own (tests/web/page_parts_test.js).
include(${web}/page_parts.cmake)
list(TRANSFORM TALIVORNEXA_PAGE_PARTS PREPEND ${web}/ OUTPUT_VARIABLE page_parts)
list(JOIN page_parts "," page_parts_joined)
set(site ${CMAKE_BINARY_DIR}/site/index.html)
add_custom_command(OUTPUT ${site}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/index.html.in -DSTYLE=${web}/style.css
    -DFONT=${font_js} -DLINES=${web}/lines.js -DPARTS=${page_parts_joined} -DPAGE=${web}/page.js
    -DPRINT=${web}/print.js -DSTART=${web}/start.js -DPROGRAM=$<TARGET_FILE:talivornexa>
    -DOUTPUT=${site} -P ${web}/assemble.cmake
  DEPENDS talivornexa ${font_js} ${web}/index.html.in ${web}/style.css ${web}/lines.js
    ${page_parts} ${web}/page.js ${web}/print.js ${web}/start.js ${web}/assemble.cmake VERBATIM)
add_custom_target(talivornexa_site ALL DEPENDS ${site})

# Who made what the page holds, beside the page: the program's notice, then the font's.
set(site_copyright ${CMAKE_BINARY_DIR}/site/copyright.txt)
set(font_copyright ${CMAKE_SOURCE_DIR}/packaging/web/font-copyright)
# The font's licence goes with every copy of it.
set(font_licence ${CMAKE_SOURCE_DIR}/packaging/web/OFL-1.1.txt)
add_custom_command(OUTPUT ${site_copyright}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site
  COMMAND sh -c "{ cat \"$1\"; echo; cat \"$2\"; echo; cat \"$3\"; } > \"$4\"" sh
    ${CMAKE_BINARY_DIR}/copyright ${font_copyright} ${font_licence} ${site_copyright}
  DEPENDS ${CMAKE_BINARY_DIR}/copyright ${font_copyright} ${font_licence} VERBATIM)
add_custom_target(talivornexa_site_copyright ALL DEPENDS ${site_copyright})
