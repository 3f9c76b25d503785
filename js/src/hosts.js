// What the platform adds: PNG compression and base64.

function qrsymNodeHost(zlib) {
  return {
    bitRows: true,
    png(px, palette) {
      const png = qrsymPng(px, palette, (raw) => zlib.deflateSync(raw, { level: 9 }));
      return Buffer.from(png.buffer, png.byteOffset, png.byteLength);
    },
    base64(bytes) {
      return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString('base64');
    },
  };
}

// Browsers: the canvas's PNG encoder over the library's RGBA rows (it is
// synchronous where CompressionStream is not); without a document (a
// worker) the rows go into stored deflate blocks, a valid but uncompressed PNG.
function qrsymBrowserHost() {
  const base64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  return {
    bitRows: typeof document === 'undefined',
    png(px, palette) {
      if (typeof document === 'undefined') return qrsymPng(px, palette, qrsymStoredDeflate);
      const canvas = document.createElement('canvas');
      canvas.width = px.width;
      canvas.height = px.height;
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(px.data.buffer), px.width, px.height), 0, 0);
      const s = atob(canvas.toDataURL('image/png').slice(22));
      const out = new Uint8Array(s.length);
      for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
      return out;
    },
    base64,
  };
}

// A zlib stream of stored (uncompressed) blocks.
function qrsymStoredDeflate(raw) {
  const blocks = Math.max(1, Math.ceil(raw.length / 65535));
  const out = new Uint8Array(2 + raw.length + blocks * 5 + 4);
  out[0] = 0x78;
  out[1] = 0x01;
  let at = 2;
  for (let b = 0; b < blocks; b++) {
    const part = raw.subarray(b * 65535, Math.min(raw.length, (b + 1) * 65535));
    out[at] = b === blocks - 1 ? 1 : 0;
    out[at + 1] = part.length & 0xff;
    out[at + 2] = part.length >> 8;
    out[at + 3] = ~part.length & 0xff;
    out[at + 4] = (~part.length >> 8) & 0xff;
    out.set(part, at + 5);
    at += 5 + part.length;
  }
  let a = 1;
  let c = 0;
  for (let i = 0; i < raw.length; i++) {
    a = (a + raw[i]) % 65521;
    c = (c + a) % 65521;
  }
  new DataView(out.buffer).setUint32(at, ((c << 16) | a) >>> 0);
  return out;
}
