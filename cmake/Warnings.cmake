# Warnings per target rather than globally, so third-party code stays quiet.
function(lidomere_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                         -Wno-missing-field-initializers)
endfunction()
