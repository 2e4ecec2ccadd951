# Install helpers shared by the program and the tools.

# plimbo_install_manpage(page.1): installs the manual page compressed, as
# Debian asks (gzip -9n: no name or time stamp, so the bytes stay the same).
function(plimbo_install_manpage source)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source})
  string(REPLACE "." "_" target_name "manpage_${name}")
  add_custom_target(${target_name} DEPENDS ${compressed})
  add_dependencies(installables ${target_name})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
