# Run by "cmake --install": writes the desktop entries of the task files with the path of
# the installed korvane, so that they work whether or not PREFIX/bin is on the desktop's
# PATH, and adds them to the install manifest that scripts/uninstall reads.
set(kv_applications "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
file(MAKE_DIRECTORY "${kv_applications}")
# The installed program inside the quotes of Exec: ", `, $ and \ are escaped, the
# value's own escaping doubles every backslash, and "%" is written "%%".
function(kv_exec_of program out)
  set(exec "${CMAKE_INSTALL_PREFIX}/bin/${program}")
  foreach(kv_char "\\" "\"" "`" "$")
    string(REPLACE "${kv_char}" "\\${kv_char}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(${out} "${exec}" PARENT_SCOPE)
endfunction()
kv_exec_of(korvane kv_exec)

# file name|Name|Comment|start option|MIME type
set(kv_entries
  "korvane.desktop|Korvane Backup|Run a backup task in its progress window|force|application/x-korvane-backup-task"
  "korvane-restore.desktop|Korvane Restore|Run a restore task|restore|application/x-korvane-restore-task"
  "korvane-verify.desktop|Korvane Verify|Compare a backup with its sources|verify|application/x-korvane-verify-task"
  "korvane-clean.desktop|Korvane Clean-up|Delete old backups or security copies|clean|application/x-korvane-cleanup-task")
foreach(kv_row IN LISTS kv_entries)
  string(REPLACE "|" ";" kv_fields "${kv_row}")
  list(GET kv_fields 0 kv_file)
  list(GET kv_fields 1 kv_name)
  list(GET kv_fields 2 kv_comment)
  list(GET kv_fields 3 kv_option)
  list(GET kv_fields 4 kv_type)
  set(kv_path "${kv_applications}/${kv_file}")
  message(STATUS "Installing: ${kv_path}")
  # These entries open the task files; the menus show korvane's main window entry below.
  file(WRITE "${kv_path}"
    "[Desktop Entry]\nType=Application\nName=${kv_name}\nComment=${kv_comment}\n"
    "Icon=korvane\nExec=\"${kv_exec}\" -${kv_option} %f\nMimeType=${kv_type};\n"
    "Categories=Utility;Archiving;\nTerminal=false\nNoDisplay=true\nStartupWMClass=korvane\n")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${kv_path}")
endforeach()

# The menu entries: the programs that open a window of their own when started without
# arguments (korvane's main window with its task lists, kvrestore, kvplaner, kvmon).
# file name|program|Name|Comment
set(kv_menu_entries
  "korvane-main.desktop|korvane|Korvane|Back up, restore, verify and clean up with task files"
  "kvrestore.desktop|kvrestore|KvRestore|Restore files, folders and zip archives from backups"
  "kvplaner.desktop|kvplaner|KvPlaner|Configure alternating backup schedules"
  "kvmon.desktop|kvmon|KvMon|Back up watched folders when their files change")
foreach(kv_row IN LISTS kv_menu_entries)
  string(REPLACE "|" ";" kv_fields "${kv_row}")
  list(GET kv_fields 0 kv_file)
  list(GET kv_fields 1 kv_program)
  list(GET kv_fields 2 kv_name)
  list(GET kv_fields 3 kv_comment)
  kv_exec_of(${kv_program} kv_program_exec)
  set(kv_path "${kv_applications}/${kv_file}")
  message(STATUS "Installing: ${kv_path}")
  file(WRITE "${kv_path}"
    "[Desktop Entry]\nType=Application\nName=${kv_name}\nComment=${kv_comment}\n"
    "Icon=korvane\nExec=\"${kv_program_exec}\"\nCategories=Utility;Archiving;\nTerminal=false\n"
    "StartupWMClass=${kv_program}\n")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${kv_path}")
endforeach()
