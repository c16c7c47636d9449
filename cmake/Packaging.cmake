# The Windows release: Vorlane-<version>-win.zip holding, under a top folder of the same name,
# x86_64/Vorlane.exe and x86_64/jedrec.exe, the same two under i686/, edsim.exe, README.md, LICENSE and docs/: the level format, the
# sample levels with their README, and the README's pictures. docs/ keeps its place in the source tree,
# so that the README and the documents link each other the same way in the zip as in the repository.
#
# One build tree makes one architecture, so the zip gathers two trees. Each tree installs its own
# programs through its own install rules (component "program", into a folder named after its
# architecture); the x86_64 tree also installs the rest (component "bundle"). CPack, configured in the
# x86_64 tree, runs the install of both trees through CPACK_INSTALL_CMAKE_PROJECTS, CPack's own way to
# pack several projects: no tree reaches into another's files, and each program keeps its tree's own
# install and strip steps. VORLANE_I686_BUILD_DIR names the i686 tree; without it this tree only
# installs.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(vorlane_architecture x86_64)
else()
  set(vorlane_architecture i686)
endif()

install(TARGETS Vorlane jedrec RUNTIME DESTINATION ${vorlane_architecture} COMPONENT program)
install(TARGETS edsim RUNTIME DESTINATION . COMPONENT bundle)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT bundle)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT bundle)

set(VORLANE_I686_BUILD_DIR "" CACHE PATH "Build tree of the i686 programs that the release zip takes")
if(vorlane_architecture STREQUAL "x86_64" AND VORLANE_I686_BUILD_DIR)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Vorlane)
  set(CPACK_PACKAGE_VENDOR "The Vorlane developers")
  set(CPACK_PACKAGE_FILE_NAME Vorlane-${PROJECT_VERSION}-win)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Vorlane;program;/"
    "${CMAKE_BINARY_DIR};Vorlane;bundle;/"
    "${VORLANE_I686_BUILD_DIR};Vorlane;program;/")
  include(CPack)
endif()
