# libyaml (yaml.h, libyaml; Debian package libyaml-dev). Sets LibYAML_FOUND,
# YAML_INCLUDE_DIR, YAML_LIBRARY.
find_path(YAML_INCLUDE_DIR yaml.h)
find_library(YAML_LIBRARY yaml)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibYAML REQUIRED_VARS YAML_INCLUDE_DIR YAML_LIBRARY)
