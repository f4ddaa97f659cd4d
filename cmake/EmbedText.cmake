# Text files compiled into the program, so nothing is read at run time.
#
#   fl_embed_text(fl_render HEADER platform/render/shaders/Shaders.h FILES shaders/sky-vertex.glsl)
#
# writes the header into the build tree (found through the target's include path, and that of
# whatever links it) with one
# `inline constexpr char kSkyVertex[]` per file in namespace fl::embedded: the file's bytes as
# they stand after one leading line break, so a text starts on a line of its own wherever it is
# joined. The header is made again at build time whenever a file changes.
#
# Run as a script (cmake -DOUT=... -DFILES=a|b -P EmbedText.cmake), it writes that header.

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" files "${FILES}")
  set(body "// Made by cmake/EmbedText.cmake from the files named below: edit those, not this.\n")
  string(APPEND body "#pragma once\n\nnamespace fl::embedded {\n")
  foreach(file IN LISTS files)
    file(READ "${file}" text)
    # A raw string ends at its first )delimiter" and cannot hold a NUL.
    string(FIND "${text}" ")fl_text\"" end)
    if(NOT end EQUAL -1)
      message(FATAL_ERROR "${file}: holds )fl_text\" and cannot be embedded as it stands")
    endif()
    # CMake strings stop at a NUL and its reading drops carriage returns (as a compiler may in
    # a raw string): such a file is refused rather than embedded as other bytes.
    file(READ "${file}" hex HEX)
    if(hex MATCHES "^(..)*00")
      message(FATAL_ERROR "${file}: holds a NUL byte")
    endif()
    if(hex MATCHES "^(..)*0d")
      message(FATAL_ERROR "${file}: holds a carriage return (CRLF line ends?)")
    endif()
    file(SIZE "${file}" bytes)
    string(LENGTH "${text}" read)
    if(NOT read EQUAL bytes)
      message(FATAL_ERROR "${file}: ${bytes} bytes but ${read} read")
    endif()
    # sky-vertex.glsl -> kSkyVertex
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX MATCHALL "[A-Za-z0-9]+" words "${stem}")
    set(name "k")
    foreach(word IN LISTS words)
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND name "${first}${rest}")
    endforeach()
    get_filename_component(shown "${file}" NAME)
    string(APPEND body "\n// ${shown}\ninline constexpr char ${name}[] = R\"fl_text(\n${text})fl_text\";\n")
  endforeach()
  string(APPEND body "\n} // namespace fl::embedded\n")
  file(WRITE "${OUT}.new" "${body}")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
  return()
endif()

set(FL_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(fl_embed_text target)
  cmake_parse_arguments(A "" "HEADER" "FILES" ${ARGN})
  set(out ${PROJECT_BINARY_DIR}/embedded/${A_HEADER})
  set(paths "")
  foreach(file IN LISTS A_FILES)
    list(APPEND paths ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  list(JOIN paths "|" joined)
  get_filename_component(dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFILES=${joined} -P ${FL_EMBED_TEXT_SCRIPT}
    DEPENDS ${paths} ${FL_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding ${A_HEADER}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/embedded)
endfunction()
