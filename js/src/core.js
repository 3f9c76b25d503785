// The package's body, shared by the ES module and the CommonJS entry: the
// build puts it in front of each entry, which loads the WebAssembly module and
// calls qrsymApi(exports, host). Everything the user calls is here; the C
// records are filled at the offsets of the 32-bit WebAssembly layout, checked
// at start-up against the size fields the library's init functions write.

/* eslint-disable no-unused-vars */
function qrsymApi(wasm, host) {
  'use strict';
  const memory = wasm.memory;
  let u8 = new Uint8Array(memory.buffer);
  let i32 = new Int32Array(memory.buffer);
  let f64 = new Float64Array(memory.buffer);
  // Views die when the memory grows: every read goes through heap().
  function heap() {
    if (u8.buffer !== memory.buffer) {
      u8 = new Uint8Array(memory.buffer);
      i32 = new Int32Array(memory.buffer);
      f64 = new Float64Array(memory.buffer);
    }
  }

  // Record layouts (bytes) of qrsym_options, qrsym_error_details, qrsym_style
  // and qrsym_layout_info on wasm32.
  const OPTIONS_SIZE = 112;
  const DETAILS_SIZE = 288;
  const STYLE_SIZE = 88;
  const LAYOUT_SIZE = 40;
  const SEGMENT_SIZE = 8;
  const LOGO_REQUEST_SIZE = 24;
  const LOGO_AREA_SIZE = 40;

  // One block for the records and out-values of every call, taken once and
  // kept for the life of the module; the data buffer beside it grows to the
  // longest input seen, the picture buffer to the largest picture up to 1 MiB.
  // Beyond those, only the last encode's library symbol stays, until the
  // next encode releases it.
  const fixed = wasm.malloc(OPTIONS_SIZE + DETAILS_SIZE + STYLE_SIZE + LAYOUT_SIZE + 16 * 4 + 64 +
    LOGO_REQUEST_SIZE + LOGO_AREA_SIZE);
  // The records with doubles and 64-bit fields first, each at a multiple of 8
  // (malloc's alignment): the Float64Array view reads only aligned doubles.
  const STY = fixed;
  const LAY = STY + STYLE_SIZE;
  const DET = LAY + LAYOUT_SIZE;
  const OPT = DET + DETAILS_SIZE;
  const OUT = OPT + OPTIONS_SIZE; // 16 symbol pointers, then size_t / int out-values
  const OUT_SIZE = OUT + 16 * 4;
  const OUT_COUNT = OUT_SIZE + 4;
  const INFO = OUT_COUNT + 4; // 9 words of qrsymjs_symbol_info
  const LREQ = OUT + 128; // qrsym_logo_request (a double: at a multiple of 8)
  const LAREA = LREQ + LOGO_REQUEST_SIZE; // qrsym_logo_area
  let dataPtr = 0;
  let dataCap = 0;

  wasm.qrsym_options_init(OPT);
  wasm.qrsym_error_details_init(DET);
  heap();
  wasm.qrsym_logo_request_init(LREQ);
  heap();
  if (i32[OPT >> 2] !== OPTIONS_SIZE || i32[DET >> 2] !== DETAILS_SIZE || i32[LREQ >> 2] !== LOGO_REQUEST_SIZE) {
    throw new Error('qrsym: the WebAssembly module does not match this package');
  }
  // The characters of the Kanji table, from the platform's Shift JIS decoder
  // (the module lists the codes only). Without one (a runtime built without
  // it), text beyond ASCII stays in byte mode.
  if (wasm.qrsymjs_kanji_codes) {
    const n = wasm.qrsymjs_kanji_count();
    const codes = wasm.malloc(2 * n);
    const chars = wasm.qrsymjs_kanji_codes(codes);
    heap();
    let text = '';
    try {
      text = new TextDecoder('shift_jis').decode(u8.subarray(codes, codes + 2 * n));
    } catch (e) {
      // no Shift JIS decoder
    }
    if (text.length === n) {
      const units = new Uint16Array(memory.buffer, chars, n);
      for (let i = 0; i < n; i++) units[i] = text.charCodeAt(i);
    }
    wasm.free(codes);
  }
  const hasDrawing = typeof wasm.qrsym_draw === 'function';
  // The library's default style, copied in at the start of every drawing.
  let DEFAULT_STYLE = null;
  if (hasDrawing) {
    wasm.qrsym_style_init(STY);
    heap();
    if (i32[STY >> 2] !== STYLE_SIZE) throw new Error('qrsym: the WebAssembly module does not match this package');
    DEFAULT_STYLE = i32.slice(STY >> 2, (STY + STYLE_SIZE) >> 2);
  }

  const KINDS = { qr: 0, micro: 1, rmqr: 2 };
  const KIND_NAMES = ['qr', 'micro', 'rmqr'];
  const LEVELS = { L: 0, M: 1, Q: 2, H: 3 };
  const LEVEL_NAMES = ['L', 'M', 'Q', 'H'];
  const MODES = { auto: 0, numeric: 1, alphanumeric: 2, byte: 3, kanji: 4 };
  const MODE_NAMES = ['auto', 'numeric', 'alphanumeric', 'byte', 'kanji', 'eci'];
  const CODES = ['OK', 'ARGUMENT', 'OPTION', 'TOO_LONG', 'MODE_DATA', 'UNSUPPORTED', 'NO_MEMORY', 'IO',
    'NOT_BUILT', 'GS1', 'LOGO'];
  const FIELDS = ['none', 'kind', 'level', 'version', 'mode', 'segmentation', 'eci', 'fnc1', 'appIndicator',
    'structuredAppend', 'mask', 'rmqrSize', 'data', 'tilde', 'gs1', 'style', 'logo'];
  const REASONS = ['none', 'notNumeric', 'notAlphanumeric', 'notKanji', 'halfKanji', 'escapeSplitsKanji',
    'dataLimit', 'sequenceLimit', 'splitShort'];
  const FORMATS = { bmp: 0, png: 1, svg: 2, eps: 3, utf8: 4, ascii: 5, ansi: 6, ansiutf8: 7 };
  const UNITS = { px: 0, mm: 1, in: 2, pt: 3 };

  class QrsymError extends Error {
    constructor(code, field, message, details) {
      super(message);
      this.name = 'QrsymError';
      this.code = code;
      this.field = field;
      this.details = details || {};
    }
  }

  function optionError(field, message) {
    return new QrsymError('OPTION', field, message, {});
  }

  // A library failure as a QrsymError, from the details record at DET.
  function libraryError(rc) {
    heap();
    const d = DET >> 2;
    let end = DET + 60;
    while (end < DET + 260 && u8[end] !== 0) end++;
    const message = decodeUtf8(u8.subarray(DET + 60, end)) || 'qrsym error ' + rc;
    const details = {
      kind: KIND_NAMES[i32[d + 3]],
      level: LEVEL_NAMES[i32[d + 4]],
      version: i32[d + 5],
      mode: MODE_NAMES[i32[d + 6]],
      given: i32[d + 8],
      capacity: i32[d + 10],
      offset: i32[d + 12],
      value: i32[d + 14],
      reason: REASONS[i32[d + 65]] || 'none',
      firstVersion: i32[d + 66],
      beforeEscapes: i32[d + 67] !== 0,
      pair: i32[d + 68],
      inputOffset: i32[d + 70],
    };
    return new QrsymError(CODES[rc] || 'ERROR', FIELDS[i32[d + 2]] || 'none', 'qrsym: ' + message, details);
  }

  const utf8Encoder = new TextEncoder();
  const utf8Decoder = new TextDecoder();
  function decodeUtf8(bytes) {
    return utf8Decoder.decode(bytes);
  }

  function ensureData(n) {
    if (n <= dataCap) return;
    if (dataPtr) wasm.free(dataPtr);
    dataCap = Math.max(n, 1024, dataCap * 2);
    dataPtr = wasm.malloc(dataCap);
    if (!dataPtr) {
      dataCap = 0;
      throw new QrsymError('NO_MEMORY', 'none', 'qrsym: no memory', {});
    }
  }

  // Copies the data into the wasm heap once; returns its length in bytes.
  // Short ASCII strings are written by hand: cheaper than encodeInto's call.
  function putData(data) {
    if (typeof data === 'string') {
      const len = data.length;
      // UTF-8 takes at most 3 bytes for each UTF-16 unit.
      ensureData(len * 3 + 1);
      heap();
      if (len <= 256) {
        let k = 0;
        while (k < len) {
          const c = data.charCodeAt(k);
          if (c >= 0x80) break;
          u8[dataPtr + k++] = c;
        }
        if (k === len) return len;
      }
      return utf8Encoder.encodeInto(data, u8.subarray(dataPtr, dataPtr + dataCap)).written;
    }
    if (data instanceof Uint8Array || data instanceof Uint8ClampedArray) {
      ensureData(data.length + 1);
      heap();
      u8.set(data, dataPtr);
      return data.length;
    }
    if (data instanceof ArrayBuffer) return putData(new Uint8Array(data));
    if (ArrayBuffer.isView(data)) return putData(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    throw new QrsymError('ARGUMENT', 'data', 'qrsym: the data must be a string or a Uint8Array', {});
  }

  // The library's defaults with the program's changes: optimal
  // segmentation, automatic ECI, UTF-8 text in Kanji mode where shorter, and
  // a boosted level when none is given; copied in at the start of every
  // encode.
  wasm.qrsym_options_init(OPT);
  heap();
  const DEFAULT_OPTIONS = i32.slice(OPT >> 2, (OPT >> 2) + OPTIONS_SIZE / 4);
  DEFAULT_OPTIONS[6] = 1; // segmentation: optimal
  DEFAULT_OPTIONS[7] = -2; // eci: automatic
  DEFAULT_OPTIONS[23] = 1; // utf8_kanji: automatic
  DEFAULT_OPTIONS[27] = 1; // boost, unless a level is given

  const OPTION_NAMES = new Set(['kind', 'level', 'version', 'minVersion', 'mode', 'segmentation', 'eci', 'fnc1',
    'appIndicator', 'structuredAppend', 'tilde', 'mask', 'rmqrHeight', 'rmqrMaxWidth', 'gs1', 'gs1Check',
    'boost', 'symbols', 'logoSize', 'logoUnit', 'logo']);

  function intOption(value, field, lo, hi) {
    if (!Number.isInteger(value) || value < lo || value > hi) {
      throw optionError(field, 'qrsym: ' + field + ' must be a whole number from ' + lo + ' to ' + hi);
    }
    return value;
  }

  // Version as the C field counts it: QR 1..40, Micro QR 'M1'..'M4' or 1..4,
  // rMQR 'R7x43'..'R17x139' or 1..32.
  function versionNumber(v, kind, field) {
    if (typeof v === 'string') {
      const s = v.trim().toUpperCase();
      let m;
      if (kind === 1 && (m = /^M([1-4])$/.exec(s))) return +m[1];
      if (kind === 2 && (m = /^R(\d+)X(\d+)$/.exec(s))) {
        const n = wasm.qrsym_rmqr_version(+m[1], +m[2]);
        if (n > 0) return n;
      }
      if (/^\d+$/.test(s)) return versionNumber(+s, kind, field);
      throw optionError(field, 'qrsym: ' + field + ' "' + v + '" is not a version of this kind');
    }
    return intOption(v, field, 1, kind === 0 ? 40 : kind === 1 ? 4 : 32);
  }

  // Writes the options record at OPT from the user's object. The defaults
  // are the program's (DEFAULT_OPTIONS).
  function putOptions(o) {
    heap();
    const p = OPT >> 2;
    i32.set(DEFAULT_OPTIONS, p);
    if (o == null) return undefined;
    if (typeof o !== 'object') throw new QrsymError('ARGUMENT', 'none', 'qrsym: options must be an object', {});
    for (const key in o) {
      if (!OPTION_NAMES.has(key) && Object.prototype.hasOwnProperty.call(o, key) && o[key] !== undefined) {
        throw optionError(key, 'qrsym: unknown option "' + key + '"');
      }
    }
    let kind = 0;
    if (o.kind !== undefined) {
      kind = KINDS[o.kind];
      if (kind === undefined) throw optionError('kind', "qrsym: kind must be 'qr', 'micro' or 'rmqr'");
      i32[p + 1] = kind;
    }
    if (o.level !== undefined) {
      const l = typeof o.level === 'string' ? LEVELS[o.level.toUpperCase()] : undefined;
      if (l === undefined) throw optionError('level', "qrsym: level must be 'L', 'M', 'Q' or 'H'");
      i32[p + 2] = l;
      i32[p + 27] = o.boost ? 1 : 0; // a level given is exact unless boost asks for more
    }
    if (o.version !== undefined && o.version !== 'auto') {
      if (o.minVersion !== undefined) throw optionError('version', 'qrsym: give version or minVersion, not both');
      i32[p + 3] = versionNumber(o.version, kind, 'version');
      i32[p + 4] = 1;
    } else if (o.minVersion !== undefined) {
      i32[p + 3] = versionNumber(o.minVersion, kind, 'minVersion');
    }
    if (o.mode !== undefined) {
      const m = MODES[o.mode];
      if (m === undefined) {
        throw optionError('mode', "qrsym: mode must be 'auto', 'numeric', 'alphanumeric', 'byte' or 'kanji'");
      }
      i32[p + 5] = m;
    }
    if (o.segmentation !== undefined) {
      if (o.segmentation !== 'optimal' && o.segmentation !== 'classic') {
        throw optionError('segmentation', "qrsym: segmentation must be 'optimal' or 'classic'");
      }
      i32[p + 6] = o.segmentation === 'optimal' ? 1 : 0;
    }
    if (o.eci !== undefined) {
      i32[p + 7] = o.eci === 'auto' ? -2 : o.eci === 'none' || o.eci === false ? -1
        : intOption(o.eci, 'eci', 0, 999999);
    }
    if (o.fnc1 !== undefined && o.fnc1 !== 'none' && o.fnc1 !== false) {
      if (o.fnc1 !== 'first' && o.fnc1 !== 'second') throw optionError('fnc1', "qrsym: fnc1 must be 'first' or 'second'");
      i32[p + 8] = o.fnc1 === 'first' ? 1 : 2;
    }
    if (o.appIndicator !== undefined) {
      const a = o.appIndicator;
      i32[p + 9] = typeof a === 'string' && /^[A-Za-z]$/.test(a) ? a.charCodeAt(0) + 100
        : intOption(typeof a === 'string' && /^\d\d?$/.test(a) ? +a : a, 'appIndicator', 0, 99);
    }
    if (o.structuredAppend !== undefined) {
      const sa = o.structuredAppend;
      if (sa === null || typeof sa !== 'object') {
        throw optionError('structuredAppend', 'qrsym: structuredAppend must be { index, total, parity? }');
      }
      i32[p + 10] = intOption(sa.index, 'structuredAppend', 1, 16);
      i32[p + 11] = intOption(sa.total, 'structuredAppend', 1, 16);
      if (sa.parity !== undefined) i32[p + 12] = intOption(sa.parity, 'structuredAppend', 0, 255);
    }
    if (o.tilde) i32[p + 13] = 1;
    if (o.mask !== undefined && o.mask !== 'auto') i32[p + 14] = intOption(o.mask, 'mask', 0, 7);
    if (o.rmqrHeight !== undefined) i32[p + 15] = intOption(o.rmqrHeight, 'rmqrHeight', 0, 1000);
    if (o.rmqrMaxWidth !== undefined) i32[p + 16] = intOption(o.rmqrMaxWidth, 'rmqrMaxWidth', 0, 1000);
    if (o.gs1 !== undefined && o.gs1 !== false) {
      const g = o.gs1 === true || o.gs1 === 'brackets' ? 1 : o.gs1 === 'parentheses' ? 2 : 0;
      if (!g) throw optionError('gs1', "qrsym: gs1 must be true, 'brackets' or 'parentheses'");
      i32[p + 19] = g;
      i32[p + 20] = o.gs1Check === false ? 0 : 1;
    }
    if (o.logoSize !== undefined) {
      const modules = o.logoUnit === 'modules';
      if (!modules && o.logoUnit !== undefined && o.logoUnit !== 'percent') {
        throw optionError('logoUnit', "qrsym: logoUnit must be 'percent' or 'modules'");
      }
      i32[p + 25] = intOption(o.logoSize, 'logoSize', 1, modules ? 177 : 100);
      i32[p + 26] = modules ? 1 : 0;
      if (o.logo !== undefined) i32[p + 24] = putLogoRequest(o.logo, 'logo');
    }
    return o.symbols;
  }

  // The logo request record at LREQ from { shape, aspect, margin, border }
  // (the library's defaults for what is left out); returns its address.
  const DEFAULT_LOGO_REQUEST = u8.slice(LREQ, LREQ + LOGO_REQUEST_SIZE);
  function putLogoRequest(r, field) {
    heap();
    u8.set(DEFAULT_LOGO_REQUEST, LREQ);
    if (r == null) return LREQ;
    if (typeof r !== 'object') throw optionError(field, 'qrsym: ' + field + ' must be { shape, aspect, margin, border }');
    const p = LREQ >> 2;
    if (r.shape !== undefined && r.shape !== 'square' && r.shape !== 'rectangle') {
      if (r.shape !== 'circle') throw optionError(field, "qrsym: the logo's shape must be 'square', 'rectangle' or 'circle'");
      i32[p + 1] = 1;
    }
    if (r.aspect !== undefined) {
      if (typeof r.aspect !== 'number' || !(r.aspect >= 0.01 && r.aspect <= 100)) {
        throw optionError(field, "qrsym: the logo's aspect must be a number from 0.01 to 100");
      }
      f64[(LREQ + 8) >> 3] = r.aspect;
    }
    if (r.margin !== undefined) i32[p + 4] = intOption(r.margin, field + '.margin', 0, 100);
    if (r.border !== undefined) i32[p + 5] = intOption(r.border, field + '.border', 0, 8);
    return LREQ;
  }

  // The logo area record at LAREA as an object.
  function readLogoArea() {
    heap();
    const p = LAREA >> 2;
    const width = i32[p + 4];
    const height = i32[p + 5];
    return { shape: i32[p + 1] === 1 ? 'circle' : width === height ? 'square' : 'rectangle', x: i32[p + 2],
      y: i32[p + 3], width, height, border: i32[p + 6], share: f64[(LAREA + 32) >> 3] };
  }

  // The largest centred logo area that is safe in the symbol at the
  // request's margin (the data and mask do not matter): width 0 when none.
  function logoArea(symbol, request) {
    if (!(symbol instanceof QrSymbol)) throw new QrsymError('ARGUMENT', 'none', 'qrsym: logoArea needs a symbol', {});
    if (symbol.kind === 'micro') {
      throw new QrsymError('UNSUPPORTED', 'kind', 'qrsym: a Micro QR symbol has no room for a logo', {});
    }
    const req = putLogoRequest(request, 'request');
    i32[LAREA >> 2] = LOGO_AREA_SIZE;
    const rc = wasm.qrsym_logo_largest(KINDS[symbol.kind], symbol.version, LEVELS[symbol.level], req, LAREA);
    if (rc !== 0) throw new QrsymError(CODES[rc] || 'ERROR', 'none', 'qrsym: no logo area for this symbol', {});
    return readLogoArea();
  }

  class QrSymbol {
    constructor(kind, version, level, mask, width, height, modules, segmentWords) {
      this.kind = kind;
      this.version = version;
      this.level = level;
      this.mask = mask;
      this.width = width;
      this.height = height;
      this.modules = modules;
      this._segments = segmentWords; // mode, count, mode, count, ...
      this.logo = null;
    }
    // The segments of the bit stream in order, with ECI headers: made when
    // read, so that an encode pays only for what it is asked.
    get segments() {
      const w = this._segments;
      const out = [];
      for (let k = 0; k < w.length; k += 2) out.push({ mode: MODE_NAMES[w[k]], count: w[k + 1] });
      return out;
    }
    // 1 dark, 0 light; 0 outside the symbol.
    get(x, y) {
      return x >= 0 && y >= 0 && x < this.width && y < this.height ? this.modules[y * this.width + x] : 0;
    }
    // "40-L", "M3-Q", "R13x43-M": what a reader names the symbol.
    get name() {
      return versionName(this.kind, this.version) + '-' + this.level;
    }
  }

  function versionName(kind, version) {
    if (kind === 'micro') return 'M' + version;
    if (kind === 'rmqr') {
      heap();
      wasm.qrsym_rmqr_size(version, OUT_SIZE, OUT_COUNT);
      heap();
      return 'R' + i32[OUT_SIZE >> 2] + 'x' + i32[OUT_COUNT >> 2];
    }
    return String(version);
  }

  // A JavaScript symbol from a library symbol (which stays the caller's):
  // one call for its fields, one copy of the modules and of the segments.
  function readSymbol(s) {
    wasm.qrsymjs_symbol_info(s, INFO);
    return readInfo();
  }

  // The JavaScript symbol from the fields at INFO.
  function readInfo() {
    heap();
    const p = INFO >> 2;
    const w = i32[p];
    const h = i32[p + 1];
    const m = i32[p + 7];
    const seg = i32[p + 8] >> 2;
    // A few segments are the rule: a plain array is cheaper than a view.
    const words = new Array(2 * i32[p + 6]);
    for (let k = 0; k < words.length; k++) words[k] = i32[seg + k];
    return new QrSymbol(KIND_NAMES[i32[p + 2]], i32[p + 3], LEVEL_NAMES[i32[p + 4]], i32[p + 5], w, h,
      copyModules(m, w * h), words);
  }

  // Symbols' modules are views into shared 64 KiB blocks, as Node's Buffer
  // pool does: a new ArrayBuffer for each symbol costs more than the rest of
  // reading it. A large symbol gets its own.
  let pool = null;
  let poolUsed = 0;
  function copyModules(at, n) {
    let out;
    if (n > 8192) {
      out = new Uint8Array(n);
    } else {
      if (pool === null || poolUsed + n > pool.byteLength) {
        pool = new ArrayBuffer(1 << 16);
        poolUsed = 0;
      }
      out = new Uint8Array(pool, poolUsed, n);
      poolUsed += (n + 7) & ~7;
    }
    out.set(u8.subarray(at, at + n));
    return out;
  }

  // Encodes into a library symbol (the caller frees it) or throws.
  function encodeRaw(data, options) {
    putOptions(options);
    const n = putData(data);
    if (options != null && options.symbols !== undefined) {
      throw optionError('symbols', 'qrsym: symbols belongs to sequence()');
    }
    const rc = wasm.qrsym_encode_detailed(OPT, dataPtr, n, OUT, DET);
    if (rc !== 0) throw libraryError(rc);
    heap();
    return i32[OUT >> 2];
  }

  // One call into the module: it encodes, writes the symbol's fields at INFO
  // and holds the symbol until its next encode.
  function encode(data, options) {
    if (options != null && options.logoSize !== undefined) return encodeWithLogo(data, options);
    putOptions(options);
    if (options != null && options.symbols !== undefined) {
      throw optionError('symbols', 'qrsym: symbols belongs to sequence()');
    }
    const n = putData(data);
    const rc = wasm.qrsymjs_encode(OPT, dataPtr, n, INFO, DET);
    if (rc !== 0) throw libraryError(rc);
    return readInfo();
  }

  // An encode that reserves a logo area: the symbol with its area.
  function encodeWithLogo(data, options) {
    const s = encodeRaw(data, options);
    try {
      const symbol = readSymbol(s);
      i32[LAREA >> 2] = LOGO_AREA_SIZE;
      wasm.qrsym_symbol_logo(s, LAREA);
      symbol.logo = readLogoArea();
      return symbol;
    } finally {
      wasm.qrsym_symbol_free(s);
    }
  }

  // Structured Append: the data split over up to 16 QR Code symbols, each
  // of options.version (a fixed number of symbols with options.symbols).
  function sequence(data, options) {
    const symbols = putOptions(options);
    if (options != null && options.logoSize !== undefined) {
      throw optionError('logoSize', 'qrsym: logoSize takes a single symbol, not a sequence');
    }
    const n = putData(data);
    const count = symbols === undefined ? 0 : intOption(symbols, 'symbols', 1, 16);
    const rc = wasm.qrsym_encode_sequence(OPT, dataPtr, n, count, OUT, OUT_COUNT, DET);
    if (rc !== 0) throw libraryError(rc);
    heap();
    const k = i32[OUT_COUNT >> 2];
    const ptrs = Array.from(i32.subarray(OUT >> 2, (OUT >> 2) + k));
    const out = [];
    try {
      for (const s of ptrs) out.push(readSymbol(s));
    } finally {
      for (const s of ptrs) wasm.qrsym_symbol_free(s);
    }
    return out;
  }

  // ---- Drawing ------------------------------------------------------------

  function requireDrawing() {
    if (!hasDrawing) throw new QrsymError('NOT_BUILT', 'none', 'qrsym: this build has no drawing layer', {});
  }

  // '#rgb', '#rrggbb', '#rrggbbaa', 'transparent' or 0xRRGGBBAA.
  function colour(c, field) {
    if (typeof c === 'number' && Number.isInteger(c) && c >= 0 && c <= 0xffffffff) return c >>> 0;
    if (c === 'transparent') return 0xffffff00;
    if (typeof c === 'string') {
      let m = /^#?([0-9a-f]{3})$/i.exec(c);
      if (m) return parseInt(m[1].replace(/./g, '$&$&') + 'ff', 16) >>> 0;
      m = /^#?([0-9a-f]{6}|[0-9a-f]{8})$/i.exec(c);
      if (m) return parseInt(m[1].length === 6 ? m[1] + 'ff' : m[1], 16) >>> 0;
    }
    throw new QrsymError('OPTION', 'style', 'qrsym: ' + field + " must be a colour '#rrggbb', '#rrggbbaa' or 0xRRGGBBAA", {});
  }

  const STYLE_NAMES = new Set(['quietZone', 'moduleSize', 'foreground', 'background', 'invert', 'dpi',
    'moduleLength', 'unit', 'sizeMM', 'fragment', 'format']);

  // Writes the style record at STY. Style keys may sit in the options of a
  // text call (toSVG('text', { level: 'H', moduleSize: 4 })); the rest of the
  // object goes to encode.
  function putStyle(style) {
    requireDrawing();
    heap();
    i32.set(DEFAULT_STYLE, STY >> 2);
    if (style == null) return;
    const p = STY >> 2;
    if (style.quietZone !== undefined) i32[p + 1] = intOption(style.quietZone, 'quietZone', 0, 255);
    if (style.moduleSize !== undefined) i32[p + 2] = intOption(style.moduleSize, 'moduleSize', 1, 255);
    if (style.foreground !== undefined) i32[p + 3] = colour(style.foreground, 'foreground') | 0;
    if (style.background !== undefined) i32[p + 4] = colour(style.background, 'background') | 0;
    if (style.invert) i32[p + 5] = 1;
    if (style.dpi !== undefined) i32[p + 6] = intOption(style.dpi, 'dpi', 0, 1000000);
    if (style.moduleLength !== undefined) f64[(STY + 32) >> 3] = +style.moduleLength;
    if (style.unit !== undefined) {
      const u = UNITS[style.unit];
      if (u === undefined) throw new QrsymError('OPTION', 'style', "qrsym: unit must be 'px', 'mm', 'in' or 'pt'", {});
      i32[p + 10] = u;
    }
    if (style.sizeMM !== undefined) f64[(STY + 48) >> 3] = +style.sizeMM;
    if (style.fragment) i32[p + 14] = 1;
  }

  function split(arg) {
    const options = {};
    const style = {};
    if (arg != null) {
      for (const key of Object.keys(arg)) (STYLE_NAMES.has(key) ? style : options)[key] = arg[key];
    }
    return [options, style];
  }

  // Runs draw(librarySymbol) on the symbol or text given, with the style set,
  // and frees what it made.
  function withSymbol(what, arg, draw) {
    let s;
    let style = arg;
    if (what instanceof QrSymbol) {
      putStyle(arg);
      s = symbolBack(what);
    } else {
      const parts = split(arg);
      style = parts[1];
      s = encodeRaw(what, parts[0]);
      putStyle(style);
    }
    try {
      return draw(s, style);
    } finally {
      wasm.qrsym_symbol_free(s);
    }
  }

  // A library symbol holding a JavaScript symbol's modules (one copy in).
  function symbolBack(sym) {
    const s = wasm.qrsymjs_symbol_new(KINDS[sym.kind], sym.version, LEVELS[sym.level], sym.mask, sym.width, sym.height);
    if (!s) throw new QrsymError('NO_MEMORY', 'none', 'qrsym: no memory', {});
    const m = wasm.qrsym_symbol_modules(s);
    heap();
    u8.set(sym.modules.subarray(0, sym.width * sym.height), m);
    return s;
  }

  // Runs a sizing draw function into a reusable heap buffer, grown and run
  // again when the picture is larger; returns a copy of the bytes.
  let outPtr = 0;
  let outCap = 0;
  function drawBytes(call, text) {
    for (;;) {
      const rc = call(outPtr, outCap);
      heap();
      const n = i32[OUT_SIZE >> 2] >>> 0;
      if (rc === 0 && outPtr && n <= outCap) {
        const view = u8.subarray(outPtr, outPtr + n);
        const out = text ? utf8Decoder.decode(view) : view.slice();
        // A large picture's buffer is not kept.
        if (outCap > 1 << 20) {
          wasm.free(outPtr);
          outPtr = 0;
          outCap = 0;
        }
        return out;
      }
      if (rc !== 0 && !(rc === 1 && n > outCap)) throw libraryError(rc);
      // Too small (or no buffer yet): room for this picture and some more.
      if (outPtr) wasm.free(outPtr);
      outCap = Math.max(n + (n >> 2), 4096);
      outPtr = wasm.malloc(outCap);
      if (!outPtr) {
        outCap = 0;
        throw new QrsymError('NO_MEMORY', 'none', 'qrsym: no memory', {});
      }
    }
  }

  function drawFormat(s, format, text) {
    return drawBytes((buf, cap) => wasm.qrsym_draw(s, STY, format, buf, cap, OUT_SIZE, DET), text);
  }

  function layoutOf(s, format) {
    const rc = wasm.qrsym_layout(s, STY, format, LAY, DET);
    if (rc !== 0) throw libraryError(rc);
    heap();
    return { width: i32[(LAY >> 2) + 3], height: i32[(LAY >> 2) + 4], dpi: i32[(LAY >> 2) + 5] };
  }

  function prepareLayout() {
    heap();
    i32[LAY >> 2] = LAYOUT_SIZE;
  }

  // The SVG document (style.fragment: an <svg> element for inlining in HTML).
  // A text form of the symbol or text given; from text, encoding and drawing
  // are one call into the module.
  function drawText(what, arg, format) {
    if (what instanceof QrSymbol) return withSymbol(what, arg, (s) => drawFormat(s, format, true));
    const parts = split(arg);
    putOptions(parts[0]);
    if (parts[0].symbols !== undefined) throw optionError('symbols', 'qrsym: symbols belongs to sequence()');
    putStyle(parts[1]);
    const n = putData(what);
    return drawBytes((buf, cap) => wasm.qrsymjs_encode_draw(OPT, dataPtr, n, STY, format, buf, cap, OUT_SIZE, DET),
      true);
  }

  function toSVG(what, style) {
    return drawText(what, style, FORMATS.svg);
  }

  function toEPS(what, style) {
    return drawText(what, style, FORMATS.eps);
  }

  // Text for a terminal: style.format 'utf8' (default), 'ascii', 'ansi' or
  // 'ansiutf8'.
  function toString(what, style) {
    const f = (style && style.format) || 'utf8';
    const format = FORMATS[f];
    if (format === undefined || format < FORMATS.utf8) {
      throw new QrsymError('OPTION', 'style', "qrsym: format must be 'utf8', 'ascii', 'ansi' or 'ansiutf8'", {});
    }
    return drawText(what, style, format);
  }

  // The raster picture's pixel rows: { width, height, data } with data RGBA
  // (4 bytes a pixel) or, with bits true, 1 bit a pixel, rows padded to bytes.
  function toPixels(what, style, bits) {
    return withSymbol(what, style, (s) => pixelsOf(s, bits));
  }

  function pixelsOf(s, bits) {
    prepareLayout();
    const layout = layoutOf(s, FORMATS.png);
    const data = drawBytes((buf, cap) => wasm.qrsym_draw_pixels(s, STY, bits ? 0 : 1, buf, cap, OUT_SIZE, DET));
    return { width: layout.width, height: layout.height, dpi: layout.dpi, data };
  }

  // PNG bytes: the library's pixel rows, compressed by the platform.
  function toPNG(what, style) {
    return withSymbol(what, style, (s) => {
      heap();
      const p = STY >> 2;
      const fg = i32[p + 3] >>> 0;
      const bg = i32[p + 4] >>> 0;
      // Opaque colours take the 1-bit rows and a two-colour palette where the
      // host compresses them itself.
      const bits = host.bitRows && (fg & 0xff) === 0xff && (bg & 0xff) === 0xff;
      const px = pixelsOf(s, bits);
      return host.png(px, bits ? [bg, fg] : null);
    });
  }

  function toDataURL(what, style) {
    const png = toPNG(what, style);
    return 'data:image/png;base64,' + host.base64(png);
  }

  // Draws into a <canvas> (or OffscreenCanvas) and sizes it to the picture.
  function toCanvas(canvas, what, style) {
    if (!canvas || typeof canvas.getContext !== 'function') {
      throw new QrsymError('ARGUMENT', 'none', 'qrsym: toCanvas needs a canvas', {});
    }
    const px = toPixels(what, style, false);
    canvas.width = px.width;
    canvas.height = px.height;
    const ctx = canvas.getContext('2d');
    ctx.putImageData(new ImageData(new Uint8ClampedArray(px.data.buffer), px.width, px.height), 0, 0);
    return canvas;
  }

  // The dark modules as rectangles in module units: [x, y, width, height, ...].
  function toRectangles(what, options) {
    return withSymbol(what, options, (s) => {
      let rc = wasm.qrsym_symbol_rectangles(s, 0, 0, OUT_SIZE);
      if (rc !== 0) throw libraryError(rc);
      heap();
      const n = i32[OUT_SIZE >> 2];
      const buf = wasm.malloc(n * 16 || 1);
      try {
        rc = wasm.qrsym_symbol_rectangles(s, buf, n, OUT_SIZE);
        if (rc !== 0) throw libraryError(rc);
        heap();
        return new Int32Array(i32.slice(buf >> 2, (buf >> 2) + n * 4));
      } finally {
        wasm.free(buf);
      }
    });
  }

  const version = decodeUtf8(u8.subarray(wasm.qrsym_version(), u8.indexOf(0, wasm.qrsym_version())));

  // What the package's tests read to see that nothing stays allocated.
  function heapBytes() {
    return memory.buffer.byteLength;
  }

  return {
    encode, sequence, toSVG, toEPS, toString, toPNG, toDataURL, toCanvas, toPixels, toRectangles, logoArea,
    QrsymError, QrSymbol, version, heapBytes,
  };
}

// PNG chunks around pixel rows, with a platform deflate (zlib stream).
function qrsymPng(px, palette, deflate) {
  const w = px.width;
  const h = px.height;
  const bits = palette !== null;
  const rowBytes = bits ? (w + 7) >> 3 : w * 4;
  const raw = new Uint8Array((rowBytes + 1) * h);
  for (let y = 0; y < h; y++) raw.set(px.data.subarray(y * rowBytes, (y + 1) * rowBytes), y * (rowBytes + 1) + 1);
  const idat = deflate(raw);
  const parts = [];
  const ihdr = new Uint8Array(13);
  const dv = new DataView(ihdr.buffer);
  dv.setUint32(0, w);
  dv.setUint32(4, h);
  ihdr[8] = bits ? 1 : 8;
  ihdr[9] = bits ? 3 : 6; // palette, or RGBA
  parts.push(['IHDR', ihdr]);
  if (bits) {
    // Pixel bit 1 is the foreground: palette entry 1.
    const plte = new Uint8Array(6);
    for (let k = 0; k < 2; k++) {
      plte[k * 3] = palette[k] >>> 24;
      plte[k * 3 + 1] = (palette[k] >>> 16) & 0xff;
      plte[k * 3 + 2] = (palette[k] >>> 8) & 0xff;
    }
    parts.push(['PLTE', plte]);
  }
  if (px.dpi > 0) {
    const phys = new Uint8Array(9);
    const ppm = Math.round(px.dpi / 0.0254);
    new DataView(phys.buffer).setUint32(0, ppm);
    new DataView(phys.buffer).setUint32(4, ppm);
    phys[8] = 1;
    parts.push(['pHYs', phys]);
  }
  parts.push(['IDAT', idat]);
  parts.push(['IEND', new Uint8Array(0)]);
  let total = 8;
  for (const [, d] of parts) total += 12 + d.length;
  const out = new Uint8Array(total);
  out.set([137, 80, 78, 71, 13, 10, 26, 10]);
  let at = 8;
  const view = new DataView(out.buffer);
  for (const [type, d] of parts) {
    view.setUint32(at, d.length);
    for (let k = 0; k < 4; k++) out[at + 4 + k] = type.charCodeAt(k);
    out.set(d, at + 8);
    view.setUint32(at + 8 + d.length, qrsymCrc32(out.subarray(at + 4, at + 8 + d.length)));
    at += 12 + d.length;
  }
  return out;
}

let qrsymCrcTable;
function qrsymCrc32(bytes) {
  if (!qrsymCrcTable) {
    qrsymCrcTable = new Int32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      qrsymCrcTable[n] = c;
    }
  }
  let c = -1;
  for (let i = 0; i < bytes.length; i++) c = qrsymCrcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// Imports the module asks for: none that is reached (no files, no exit);
// anything listed gets a function that fails, so that a stray call is loud.
function qrsymImports(module) {
  const imports = {};
  for (const imp of WebAssembly.Module.imports(module)) {
    if (imp.kind !== 'function') continue;
    imports[imp.module] = imports[imp.module] || {};
    imports[imp.module][imp.name] = imp.name === 'emscripten_notify_memory_growth' ? () => {}
      : () => { throw new Error('qrsym: unexpected call of ' + imp.name); };
  }
  return imports;
}

function qrsymStart(instance) {
  const e = instance.exports;
  if (typeof e._initialize === 'function') e._initialize();
  return e;
}
