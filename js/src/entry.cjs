// CommonJS entry (Node): the first module is compiled and ready when require
// returns; qrsym-full.wasm is loaded by the first call that needs it.
const qrsymRead = (name) => require('fs').readFileSync(require('path').join(__dirname, name));
const qrsymNodeHostOnce = qrsymNodeHost(require('zlib'));
const qrsymInstanceOf = (name) => {
  const module = new WebAssembly.Module(qrsymRead(name));
  return qrsymApi(qrsymStart(new WebAssembly.Instance(module, qrsymImports(module))), qrsymNodeHostOnce);
};
const qrsym = qrsymJoin(qrsymInstanceOf('qrsym.wasm'), () => qrsymInstanceOf('qrsym-full.wasm'));
qrsym.ready = Promise.resolve(qrsym);
qrsym.default = qrsym;
module.exports = qrsym;
