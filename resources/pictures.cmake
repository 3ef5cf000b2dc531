# The built-in pictures: the committed files under pictures/ become byte arrays in a generated
# source. The generator runs at configure time and again whenever one of the files changes.
set(_pictures
    background_1.gif background_2.jpg background_3.jpg background_4.jpg background_5.jpg
    background_6.jpg
    button_1.png button_2.png button_3.png button_4.png button_5.png button_6.png button_7.png
    button_8.png)

set(_code "// Generated from resources/pictures/ by resources/pictures.cmake; do not edit.\n")
string(APPEND _code "#include <cstddef>\n\nnamespace res::embedded {\n")
set(_data_table "")
set(_size_table "")
foreach(_name IN LISTS _pictures)
  set(_file ${CMAKE_CURRENT_SOURCE_DIR}/pictures/${_name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
  file(READ ${_file} _hex HEX)
  string(LENGTH "${_hex}" _digits)
  math(EXPR _size "${_digits} / 2")
  # Sixteen bytes a line, each as 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" _bytes "${_bytes}")
  string(MAKE_C_IDENTIFIER ${_name} _id)
  string(APPEND _code "static const unsigned char ${_id}[${_size}] = {\n${_bytes}};\n")
  string(APPEND _data_table "    ${_id},\n")
  string(APPEND _size_table "    sizeof ${_id},\n")
endforeach()
list(LENGTH _pictures _count)
# In the order of the list above: backgrounds 1-6, then button pictures 1-8.
string(APPEND _code "\nextern const unsigned char* const picture_data[${_count}];\n")
string(APPEND _code "extern const std::size_t picture_size[${_count}];\n")
string(APPEND _code "const unsigned char* const picture_data[${_count}] = {\n${_data_table}};\n")
string(APPEND _code "const std::size_t picture_size[${_count}] = {\n${_size_table}};\n")
string(APPEND _code "\n}  // namespace res::embedded\n")

# Written only when the content changes, so an unchanged configure rebuilds nothing.
set(_generated ${CMAKE_CURRENT_BINARY_DIR}/pictures_data.cpp)
file(WRITE ${_generated}.new "${_code}")
configure_file(${_generated}.new ${_generated} COPYONLY)

target_sources(resources PRIVATE pictures.cpp ${_generated})
