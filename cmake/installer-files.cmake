# Writes the uninstaller's list of what the installer puts into the program folder: one
# Delete for every file of the dist folder, then one RMDir for every folder, deepest first,
# so the uninstall removes the program and nothing the user put beside it (datas\ above all).
#   cmake -DDIST=<dist folder> -DOUT=<installed-files.nsh> -P installer-files.cmake
file(GLOB_RECURSE files RELATIVE ${DIST} LIST_DIRECTORIES false ${DIST}/*)
file(GLOB_RECURSE folders RELATIVE ${DIST} LIST_DIRECTORIES true ${DIST}/*)
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders ORDER DESCENDING) # a folder's subfolders sort after it
set(lines "; Written by cmake/installer-files.cmake from the dist folder.\n")
foreach(file ${files})
    string(REPLACE "/" "\\" file ${file})
    string(APPEND lines "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder ${folders})
    string(REPLACE "/" "\\" folder ${folder})
    string(APPEND lines "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${OUT} "${lines}")
