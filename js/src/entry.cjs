// CommonJS entry (Node): the module is compiled and ready when require returns.
const qrsymModule = new WebAssembly.Module(require('fs').readFileSync(require('path').join(__dirname, 'qrsym.wasm')));
const qrsym = qrsymApi(qrsymStart(new WebAssembly.Instance(qrsymModule, qrsymImports(qrsymModule))),
  qrsymNodeHost(require('zlib')));
qrsym.ready = Promise.resolve(qrsym);
qrsym.default = qrsym;
module.exports = qrsym;
