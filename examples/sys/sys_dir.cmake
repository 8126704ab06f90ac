# Names the system folder in a profile file: sets SysDir of section [Qor32] to SYS_DIR.
#   cmake -DPROFILE=<profile file> -DSYS_DIR=<folder> -P sys_dir.cmake
file(READ "${PROFILE}" text)
string(REGEX REPLACE "SysDir=[^\r\n]*\r?\n" "" text "${text}")
string(REPLACE "[Qor32]\r\n" "[Qor32]\r\nSysDir=${SYS_DIR}\r\n" text "${text}")
string(REPLACE "[Qor32]\n" "[Qor32]\nSysDir=${SYS_DIR}\n" text "${text}")
file(WRITE "${PROFILE}" "${text}")
