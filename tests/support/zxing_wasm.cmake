# The rMQR reader of the tests: node with the zxing-wasm package (version 3),
# installed into the build tree when missing. Without it the configuration
# fails: a test that cannot read its symbols must not pass.
find_program(QRSYM_NODE NAMES node nodejs)
if(NOT QRSYM_NODE)
  message(FATAL_ERROR "node is needed to read rMQR symbols in tests; "
                      "scripts/install-deps.sh --tests installs it")
endif()
set(QRSYM_ZXING_WASM_DIR ${CMAKE_BINARY_DIR}/zxing-wasm CACHE PATH
    "Folder whose node_modules holds the zxing-wasm reader")
set(qrsym_zxing_wasm_package ${QRSYM_ZXING_WASM_DIR}/node_modules/zxing-wasm/package.json)
if(NOT EXISTS ${qrsym_zxing_wasm_package})
  find_program(QRSYM_NPM npm)
  if(NOT QRSYM_NPM)
    message(FATAL_ERROR "npm is needed to install the zxing-wasm reader for the rMQR tests; "
                        "scripts/install-deps.sh --tests installs it")
  endif()
  message(STATUS "Installing zxing-wasm 3 into ${QRSYM_ZXING_WASM_DIR}")
  file(MAKE_DIRECTORY ${QRSYM_ZXING_WASM_DIR})
  execute_process(COMMAND ${QRSYM_NPM} install --prefix ${QRSYM_ZXING_WASM_DIR} --no-audit
                          --no-fund --no-save --loglevel=error zxing-wasm@3
                  RESULT_VARIABLE qrsym_npm_result)
  if(NOT qrsym_npm_result EQUAL 0 OR NOT EXISTS ${qrsym_zxing_wasm_package})
    message(FATAL_ERROR "could not install zxing-wasm 3 into ${QRSYM_ZXING_WASM_DIR}: "
                        "npm install --prefix ${QRSYM_ZXING_WASM_DIR} zxing-wasm@3")
  endif()
endif()
file(READ ${qrsym_zxing_wasm_package} qrsym_zxing_wasm_json)
string(JSON qrsym_zxing_wasm_version GET ${qrsym_zxing_wasm_json} version)
if(NOT qrsym_zxing_wasm_version MATCHES "^3\\.")
  message(FATAL_ERROR "zxing-wasm ${qrsym_zxing_wasm_version} in ${QRSYM_ZXING_WASM_DIR}; "
                      "the tests need version 3")
endif()
target_compile_definitions(qrsym_test_support PUBLIC
  QRSYM_NODE="${QRSYM_NODE}"
  QRSYM_ZXING_WASM_DIR="${QRSYM_ZXING_WASM_DIR}"
  QRSYM_RMQR_READER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/support/read_rmqr.mjs")

# zint's command line: the reference encoder of the module-exact rMQR tests.
find_program(QRSYM_ZINT zint)
if(NOT QRSYM_ZINT)
  message(FATAL_ERROR "zint is needed for the rMQR reference tests; "
                      "scripts/install-deps.sh --tests installs it")
endif()
target_compile_definitions(qrsym_test_support PUBLIC QRSYM_ZINT="${QRSYM_ZINT}")
