# SPDX-License-Identifier: GPL-3.0-or-later
# Build settings of the installed programs (the Debian package itself is built from debian/).

# lensorva-ctl reads whatever answers on a socket: its buffer functions are checked
# (fortified) in every optimized build, not only when the caller's flags ask for it.
if(NOT LENSORVA_SANITIZE)
  target_compile_options(lensorva-ctl PRIVATE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
