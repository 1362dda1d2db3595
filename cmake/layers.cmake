# One static library per folder, each linked only to the folders below it, so
# that a symbol reached upward fails to link. The few files that still reach a
# higher folder are listed once, in the README's layer exceptions; one that
# names "built with `<folder>/`" is built into that folder's library instead of
# its own.
set(MM_LAYERS platform core engine kit screens network settings)

# Reads the README's list into MM_LAYER_MOVED: "<file>=<folder>" pairs.
function(mm_read_layer_exceptions readme)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(STRINGS ${readme} lines)
  set(inside FALSE)
  set(moved "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^<!-- layer exceptions -->")
      set(inside TRUE)
    elseif(line MATCHES "^<!-- end of layer exceptions -->")
      set(inside FALSE)
    elseif(inside AND line MATCHES "^- `([^`]+)`.*built with `([a-z]+)/`")
      list(APPEND moved "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(MM_LAYER_MOVED "${moved}" PARENT_SCOPE)
endfunction()

# mm_add_layer(): the library mm_<folder> of the calling folder, from every
# source of the folder (globbed) less those built with a higher folder, plus
# those of lower folders built with this one.
function(mm_add_layer)
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  list(FIND MM_LAYERS ${dir} idx)
  if(idx LESS 0)
    message(FATAL_ERROR "${dir} is not a layer folder")
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(pair IN LISTS MM_LAYER_MOVED)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 into)
    string(REGEX REPLACE "/.*" "" home "${file}")
    if(home STREQUAL dir AND NOT into STREQUAL dir)
      list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${file})
      string(REGEX REPLACE "\\.cpp$" ".h" header "${file}")
      list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${header})
    elseif(into STREQUAL dir AND EXISTS ${CMAKE_SOURCE_DIR}/${file})
      list(APPEND srcs ${CMAKE_SOURCE_DIR}/${file})
    endif()
  endforeach()
  add_library(mm_${dir} STATIC ${srcs})
  # The moc step of a build folder does not see a header come or go (as one
  # does when the list moves it): when the sources change, it runs anew.
  string(SHA1 sig "${srcs}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/mm_${dir}_sources.sha1)
  set(old "")
  if(EXISTS ${stamp})
    file(READ ${stamp} old)
  endif()
  if(NOT old STREQUAL sig)
    file(WRITE ${stamp} ${sig})
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/mm_${dir}_autogen/timestamp)
  endif()
  if(idx EQUAL 0)
    target_link_libraries(mm_${dir} PUBLIC mm_base)
  else()
    math(EXPR below "${idx} - 1")
    list(GET MM_LAYERS ${below} lower)
    target_link_libraries(mm_${dir} PUBLIC mm_${lower})
  endif()
endfunction()

# A program linked only against the libraries that a layer may use, with every
# object of the layer's own library in it: an upward reference of any of them
# fails this link, whether or not the monitor itself happens to pull it in.
function(mm_add_layer_link_checks)
  set(main ${CMAKE_BINARY_DIR}/layer_link_check.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  foreach(dir IN LISTS MM_LAYERS)
    add_executable(mm_layer_link_${dir} ${main})
    target_link_libraries(mm_layer_link_${dir} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,mm_${dir}>")
    set_target_properties(mm_layer_link_${dir} PROPERTIES AUTOMOC OFF)
  endforeach()
endfunction()
