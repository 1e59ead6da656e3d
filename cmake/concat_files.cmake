# cmake -DOUTPUT=FILE -DINPUTS="A|B|C" -P concat_files.cmake: FILE becomes the
# inputs one after the other, each headed by a rule, so one text can carry
# every licence it is made of.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(text "")
set(first TRUE)
foreach(input IN LISTS inputs)
  file(READ "${input}" part)
  if(NOT first)
    get_filename_component(name "${input}" NAME)
    string(APPEND text "\n-------------------------------------------------------------------------------\n"
                       "${name}\n-------------------------------------------------------------------------------\n\n")
  endif()
  string(APPEND text "${part}")
  set(first FALSE)
endforeach()
file(WRITE "${OUTPUT}" "${text}")
