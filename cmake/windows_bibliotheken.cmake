# The libraries of the Windows build, from the prefix of scripts/windows-deps.sh,
# under the target names the Linux build gets from pkg-config and CMake's
# modules. Tcl and Tk are DLLs beside the executable; OpenSSL, libcurl and
# SQLite are linked in, so that the self-update, which replaces only the
# executable, never meets an older library beside it.
set(TANDREL_WINDOWS_PREFIX "" CACHE PATH "Prefix of the cross-built Windows libraries (scripts/windows-deps.sh)")
if(NOT EXISTS "${TANDREL_WINDOWS_PREFIX}/.fertig")
  message(FATAL_ERROR "TANDREL_WINDOWS_PREFIX does not name a finished prefix of scripts/windows-deps.sh")
endif()
set(tandrel_p ${TANDREL_WINDOWS_PREFIX})

function(tandrel_importieren name)
  cmake_parse_arguments(PARSE_ARGV 1 a "" "DATEI" "LINKT;DEFINIERT")
  add_library(${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${a_DATEI}
    INTERFACE_INCLUDE_DIRECTORIES ${tandrel_p}/include
    INTERFACE_LINK_LIBRARIES "${a_LINKT}" INTERFACE_COMPILE_DEFINITIONS "${a_DEFINIERT}")
endfunction()

tandrel_importieren(OpenSSL::Crypto DATEI ${tandrel_p}/lib/libcrypto.a LINKT ws2_32 crypt32 bcrypt advapi32 user32)
tandrel_importieren(OpenSSL::SSL DATEI ${tandrel_p}/lib/libssl.a LINKT OpenSSL::Crypto)
find_library(TANDREL_ZLIB libz.a REQUIRED)
tandrel_importieren(PkgConfig::CURL DATEI ${tandrel_p}/lib/libcurl.a
  LINKT OpenSSL::SSL ${TANDREL_ZLIB} ws2_32 crypt32 bcrypt iphlpapi DEFINIERT CURL_STATICLIB)
tandrel_importieren(PkgConfig::SQLITE3 DATEI ${tandrel_p}/lib/libsqlite3.a)
tandrel_importieren(tandrel_tcl DATEI ${tandrel_p}/lib/libtcl86.dll.a)
tandrel_importieren(PkgConfig::TK DATEI ${tandrel_p}/lib/libtk86.dll.a LINKT tandrel_tcl)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tandrel_p}/include)
set(TANDREL_CXXOPTS_DIR ${tandrel_p}/include)
set(CURL_INCLUDE_DIRS ${tandrel_p}/include)
# What the executable carries beside it: the DLLs, the script libraries and
# the Tcl modules (tcl8/, where msgcat is).
set(TANDREL_WINDOWS_DLLS ${tandrel_p}/bin/tcl86.dll ${tandrel_p}/bin/tk86.dll)
set(TANDREL_WINDOWS_SKRIPTE ${tandrel_p}/lib/tcl8.6 ${tandrel_p}/lib/tk8.6 ${tandrel_p}/lib/tcl8)
