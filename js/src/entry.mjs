// ES module entry: ready on import (top-level await), in Node and browsers.
// The import loads qrsym.wasm; qrsym-full.wasm is loaded (synchronously)
// by the first call that needs it.
const qrsymIsNode = typeof process === 'object' && process !== null && !!(process.versions && process.versions.node) &&
  typeof window === 'undefined';
const qrsymWasmUrl = new URL('./qrsym.wasm', import.meta.url);
const qrsymFullUrl = new URL('./qrsym-full.wasm', import.meta.url);
let qrsymModule;
let qrsymHost;
let qrsymInstance;
let qrsymFullBytes;
if (qrsymIsNode) {
  const fs = await import('node:fs');
  const zlib = await import('node:zlib');
  qrsymModule = new WebAssembly.Module(fs.readFileSync(qrsymWasmUrl));
  qrsymInstance = new WebAssembly.Instance(qrsymModule, qrsymImports(qrsymModule));
  qrsymHost = qrsymNodeHost(zlib);
  qrsymFullBytes = () => fs.readFileSync(qrsymFullUrl);
} else {
  const response = fetch(qrsymWasmUrl);
  qrsymModule = WebAssembly.compileStreaming
    ? await WebAssembly.compileStreaming(response).catch(async () => WebAssembly.compile(await (await fetch(qrsymWasmUrl)).arrayBuffer()))
    : await WebAssembly.compile(await (await response).arrayBuffer());
  qrsymInstance = await WebAssembly.instantiate(qrsymModule, qrsymImports(qrsymModule));
  qrsymHost = qrsymBrowserHost();
  qrsymFullBytes = () => qrsymFetchSync(qrsymFullUrl);
}
const qrsym = qrsymJoin(qrsymApi(qrsymStart(qrsymInstance), qrsymHost), () => {
  const module = new WebAssembly.Module(qrsymFullBytes());
  return qrsymApi(qrsymStart(new WebAssembly.Instance(module, qrsymImports(module))), qrsymHost);
});
export const {
  encode, sequence, toSVG, toEPS, toString, toPNG, toDataURL, toCanvas, toPixels, toRectangles, version,
} = qrsym;
export { QrsymError, QrSymbol };
/** Settled once the module is loaded: always, after the import itself. */
export const ready = Promise.resolve(qrsym);
export default qrsym;
