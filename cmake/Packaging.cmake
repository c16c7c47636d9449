# The Windows release: Vorlane-<version>-win.zip holding, under a top folder of the same name, a folder
# for each architecture, x86_64/ and i686/, each with that build's Vorlane.exe, edsim.exe, jedrec.exe and
# "Try Vorlane.exe"; README.md, the user's README (README-user.md in the source tree), LICENSE and docs/:
# the level format, the recording format, the sample levels with their README, and the README's
# pictures. docs/ keeps its place in the source tree, and the user's README lies at the top of both, so
# that the READMEs and the documents link each other the same way in the zip as in the repository.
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

install(TARGETS Vorlane edsim jedrec try_vorlane RUNTIME DESTINATION ${vorlane_architecture} COMPONENT program)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT bundle)
install(FILES ${PROJECT_SOURCE_DIR}/README-user.md DESTINATION . RENAME README.md COMPONENT bundle)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT bundle)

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
