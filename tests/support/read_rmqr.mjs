// Reads rMQR symbols (or, with FORMAT, symbols of that zxing format such as
// QRCode) with the zxing-wasm reader, many per process.
//   node read_rmqr.mjs PACKAGE_DIR INPUT [FORMAT]
// PACKAGE_DIR holds node_modules/zxing-wasm (version 3); its wasm binary is
// loaded from there. Each INPUT line is one symbol:
//   M <height> <width> <modules>   rows of '0'/'1' run together, row 0 first,
//                                  drawn 4 pixels a module with 2 modules of
//                                  quiet zone
//   F <path>                       an image file (PNG, BMP, ...)
// Each output line answers one input line, tab-separated:
//   ok <format> <version> <ecLevel> <hex bytes> <symbology id> <content type>
//      <hex of the text as UTF-8>
//   fail <reason>
import { readFileSync } from "node:fs";
import { join } from "node:path";

const [packageDir, inputPath, format = "rMQRCode"] = process.argv.slice(2);
const dist = join(packageDir, "node_modules", "zxing-wasm", "dist");
const pkg = JSON.parse(readFileSync(join(packageDir, "node_modules", "zxing-wasm", "package.json"), "utf8"));
if (!pkg.version.startsWith("3.")) {
  console.error(`zxing-wasm ${pkg.version} found, version 3 needed`);
  process.exit(2);
}
const zxing = await import(join(dist, "es", "reader", "index.js"));
await zxing.prepareZXingModule({
  overrides: { wasmBinary: readFileSync(join(dist, "reader", "zxing_reader.wasm")) },
  fireImmediately: true,
});

const scale = 4;
const quiet = 2;

function matrixImage(height, width, modules) {
  const w = (width + 2 * quiet) * scale;
  const h = (height + 2 * quiet) * scale;
  const data = new Uint8ClampedArray(w * h * 4).fill(255);
  for (let r = 0; r < height; r++) {
    for (let c = 0; c < width; c++) {
      if (modules[r * width + c] !== "1") continue;
      for (let y = 0; y < scale; y++) {
        let i = (((r + quiet) * scale + y) * w + (c + quiet) * scale) * 4;
        for (let x = 0; x < scale; x++, i += 4) data[i] = data[i + 1] = data[i + 2] = 0;
      }
    }
  }
  return { data, width: w, height: h, colorSpace: "srgb" };
}

const options = { formats: [format], tryHarder: true, maxNumberOfSymbols: 1 };
const out = [];
for (const line of readFileSync(inputPath, "utf8").split("\n")) {
  if (line === "") continue;
  const fields = line.split(" ");
  let results;
  try {
    if (fields[0] === "M") {
      const image = matrixImage(Number(fields[1]), Number(fields[2]), fields[3]);
      results = await zxing.readBarcodesFromImageData(image, options);
    } else if (fields[0] === "F") {
      results = await zxing.readBarcodes(new Uint8Array(readFileSync(line.slice(2))), options);
    } else {
      out.push("fail\tunknown input line");
      continue;
    }
  } catch (e) {
    out.push(`fail\t${String(e).replace(/\s+/g, " ")}`);
    continue;
  }
  const r = results.find((x) => x.isValid);
  if (!r) {
    out.push("fail\tnot read");
    continue;
  }
  const hex = Buffer.from(r.bytes).toString("hex");
  const text = Buffer.from(r.text, "utf8").toString("hex");
  out.push(["ok", r.format, r.version, r.ecLevel, hex, r.symbologyIdentifier, r.contentType, text].join("\t"));
}
process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
