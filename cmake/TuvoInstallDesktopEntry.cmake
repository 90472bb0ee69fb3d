# Run by `cmake --install`: writes the desktop entry with the installed program's path (known
# only at install time, as --prefix may differ from the configured one) and refreshes the
# desktop's caches so the menu shows the app and join links reach it.
# Expects TUVO_ENTRY_TEMPLATE and TUVO_ICON_ROOT.
set(_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_exec "${CMAKE_INSTALL_PREFIX}/bin/tuvo-notes")
# A desktop entry's Exec quotes an argument that holds a reserved character; inside the quotes
# `"`, `` ` ``, `$` and `\` take a backslash, and the file's own escaping doubles that backslash.
if(_exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\\\\\" _exec "${_exec}")
  string(REPLACE "\"" "\\\\\"" _exec "${_exec}")
  string(REPLACE "`" "\\\\`" _exec "${_exec}")
  string(REPLACE "$" "\\\\$" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
# A field code is written %%; the path itself holds no field codes.
string(REPLACE "%" "%%" _exec "${_exec}")
set(TUVO_EXEC "${_exec}")
set(_applications "${_prefix}/share/applications")
configure_file("${TUVO_ENTRY_TEMPLATE}" "${_applications}/com.corvanta.veverized.desktop" @ONLY)
message(STATUS "Installing: ${_applications}/com.corvanta.veverized.desktop")
file(INSTALL "${TUVO_ICON_ROOT}/hicolor" DESTINATION "${_prefix}/share/icons")

# The caches are the desktop's own business when packaging into a staging folder.
if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
  find_program(_update_desktop update-desktop-database)
  if(_update_desktop)
    execute_process(COMMAND "${_update_desktop}" -q "${_applications}")
  endif()
  find_program(_icon_cache gtk-update-icon-cache)
  if(_icon_cache AND EXISTS "${_prefix}/share/icons/hicolor/index.theme")
    execute_process(COMMAND "${_icon_cache}" -q -t "${_prefix}/share/icons/hicolor")
  endif()
endif()
