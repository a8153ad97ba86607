# ZQ_SANITIZE: a comma-separated list of sanitizers for every target of the tree, e.g.
# -DZQ_SANITIZE=address,undefined (scripts/test-asan.sh builds that way into build-asan).
set(ZQ_SANITIZE "" CACHE STRING "Sanitizers to build with (e.g. address,undefined); empty for none")
if(ZQ_SANITIZE)
  add_compile_options(-fsanitize=${ZQ_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${ZQ_SANITIZE})
endif()
