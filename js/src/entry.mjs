// ES module entry: ready on import (top-level await), in Node and browsers.
const qrsymIsNode = typeof process === 'object' && process !== null && !!(process.versions && process.versions.node) &&
  typeof window === 'undefined';
const qrsymWasmUrl = new URL('./qrsym.wasm', import.meta.url);
let qrsymModule;
let qrsymHost;
let qrsymInstance;
if (qrsymIsNode) {
  const fs = await import('node:fs');
  const zlib = await import('node:zlib');
  qrsymModule = new WebAssembly.Module(fs.readFileSync(qrsymWasmUrl));
  qrsymInstance = new WebAssembly.Instance(qrsymModule, qrsymImports(qrsymModule));
  qrsymHost = qrsymNodeHost(zlib);
} else {
  const response = fetch(qrsymWasmUrl);
  qrsymModule = WebAssembly.compileStreaming
    ? await WebAssembly.compileStreaming(response).catch(async () => WebAssembly.compile(await (await fetch(qrsymWasmUrl)).arrayBuffer()))
    : await WebAssembly.compile(await (await response).arrayBuffer());
  qrsymInstance = await WebAssembly.instantiate(qrsymModule, qrsymImports(qrsymModule));
  qrsymHost = qrsymBrowserHost();
}
const qrsym = qrsymApi(qrsymStart(qrsymInstance), qrsymHost);
export const {
  encode, sequence, toSVG, toEPS, toString, toPNG, toDataURL, toCanvas, toPixels, toRectangles, logoArea,
  QrsymError, QrSymbol, version,
} = qrsym;
/** Settled once the module is loaded: always, after the import itself. */
export const ready = Promise.resolve(qrsym);
export default qrsym;
