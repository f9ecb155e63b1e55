# talvor_launcher(<target> <variable>): the path that tests start a program of the build by.
# Built for this machine, the program itself; cross-built with an emulator to run it
# (CMAKE_CROSSCOMPILING_EMULATOR, as ctest runs the test programs), a launcher of the same
# name that runs the emulator on it, so that whatever starts it (exec, a shell, strace,
# tmux) starts it the same way. Tests of a Windows build start talvor.exe itself.
function(talvor_launcher target variable)
  if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR) OR WIN32)
    set(${variable} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(emulator "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator "'${word}' ")
  endforeach()
  set(launcher ${PROJECT_BINARY_DIR}/launch/${target})
  file(GENERATE OUTPUT ${launcher} CONTENT "#!/bin/sh\nexec ${emulator}'$<TARGET_FILE:${target}>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${variable} ${launcher} PARENT_SCOPE)
endfunction()
