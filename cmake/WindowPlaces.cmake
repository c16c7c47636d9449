# Where the windows of a trial stand, for the programs that open theirs beside them (edsim, jedrec) and
# the tests that check it: the tool's window, at the place its form description fixes (TForm1's bounds in
# Main.cpp, read from there whenever Main.cpp changes), and the class of edsim's window. The header is
# generated into the build tree; vorlane_window_places brings it.

file(READ ${PROJECT_SOURCE_DIR}/Main.cpp vorlane_main_source)
string(REGEX MATCH "TForm1::TForm1\\(\\)[ \t\r\n]*:[ \t\r\n]*ui::Form\\(\\{\\.bounds = \\{([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)\\}"
       vorlane_form_bounds "${vorlane_main_source}")
if(NOT vorlane_form_bounds)
  message(FATAL_ERROR "Main.cpp: TForm1's constructor does not begin with the form's bounds")
endif()
set(VORLANE_TOOL_LEFT ${CMAKE_MATCH_1})
set(VORLANE_TOOL_TOP ${CMAKE_MATCH_2})
set(VORLANE_TOOL_WIDTH ${CMAKE_MATCH_3})
set(VORLANE_TOOL_HEIGHT ${CMAKE_MATCH_4})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Main.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/WindowPlaces.h.in ${CMAKE_BINARY_DIR}/generated/WindowPlaces.h @ONLY)

add_library(vorlane_window_places INTERFACE)
target_include_directories(vorlane_window_places INTERFACE ${CMAKE_BINARY_DIR}/generated)
