# The python3 of the build-time generators and checks (tools/, the cabinet
# data, the fonts). Debian's /usr/bin/python3 (with python3-sympy,
# python3-numpy and python3-scipy) is preferred over whatever "python3" comes
# first in PATH (a pyenv or virtualenv interpreter usually lacks them); set
# PYRIX_PYTHON3 to use another interpreter.
if(NOT PYRIX_PYTHON3)
  if(EXISTS "/usr/bin/python3")
    set(pyrix_default_python3 "/usr/bin/python3")
  else()
    find_package(Python3 COMPONENTS Interpreter REQUIRED)
    set(pyrix_default_python3 "${Python3_EXECUTABLE}")
  endif()
  set(PYRIX_PYTHON3 "${pyrix_default_python3}" CACHE FILEPATH "python3 for the build-time generators")
endif()
