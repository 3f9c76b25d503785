// Type declarations of the qrsym package (ES module and CommonJS entries).

export type Kind = 'qr' | 'micro' | 'rmqr';
export type Level = 'L' | 'M' | 'Q' | 'H';
export type Mode = 'auto' | 'numeric' | 'alphanumeric' | 'byte' | 'kanji';

export interface EncodeOptions {
  /** Symbol kind. Default 'qr'. */
  kind?: Kind;
  /** Error correction level. Default 'L' ('M' for rMQR, which has no L). */
  level?: Level;
  /** Exactly this version: 1..40, Micro QR 'M1'..'M4' (or 1..4), rMQR 'R7x43'..'R17x139' (or 1..32). */
  version?: number | string | 'auto';
  /** The smallest version the automatic choice may take. */
  minVersion?: number | string;
  /** Default 'auto'. */
  mode?: Mode;
  /** Automatic mode's segmentation. Default 'optimal' (the shortest bit stream). */
  segmentation?: 'optimal' | 'classic';
  /** ECI designator 0..999999, 'auto' (ECI 26 for UTF-8 beyond ASCII; the default) or 'none'. */
  eci?: number | 'auto' | 'none' | false;
  fnc1?: 'first' | 'second' | 'none' | false;
  /** FNC1 in second position: 0..99 or one letter. */
  appIndicator?: number | string;
  /** A single symbol of a Structured Append sequence (sequence() makes whole ones). */
  structuredAppend?: { index: number; total: number; parity?: number };
  /** ~dNNN byte and ~eNNNNNN ECI escapes (QR Code). */
  tilde?: boolean;
  /** 0..7 (Micro QR 0..3) or 'auto' (lowest penalty; the default). */
  mask?: number | 'auto';
  /** rMQR automatic size: 7, 9, 11, 13, 15 or 17 modules high. */
  rmqrHeight?: number;
  /** rMQR automatic size: the widest allowed. */
  rmqrMaxWidth?: number;
  /** GS1 element data in brackets "[01]..." or parentheses, with FNC1 in first position. */
  gs1?: boolean | 'brackets' | 'parentheses';
  /** With gs1: check every element (default true). */
  gs1Check?: boolean;
  /** With a level given: raise it as far as the version chosen allows (without a level the
   * level is always raised, as the qrsym program does). */
  boost?: boolean;
  /** QR Code: reserve a centred logo area of this size (percent of the symbol's width, or
   * modules with logoUnit 'modules'); the smallest symbol in which it is safe is chosen, the
   * modules it clears are light, and the symbol's `logo` gives the area. None fits: QrsymError
   * code 'LOGO'. Not with sequence(). */
  logoSize?: number;
  /** Default 'percent' (1..100); 'modules' 1..177. Rounded up to an odd number of modules. */
  logoUnit?: 'percent' | 'modules';
  /** With logoSize: the logo's shape, aspect, margin and border. */
  logo?: LogoRequest;
}

export interface LogoRequest {
  /** Default 'square' ('rectangle' with aspect); a circle fills its square box. */
  shape?: 'square' | 'rectangle' | 'circle';
  /** Width / height of a rectangle, 0.01..100. Default 1. */
  aspect?: number;
  /** Percent of each error correction block's correctable errors kept free for printing and
   * camera damage, 0..100. Default 30. */
  margin?: number;
  /** Light modules cleared around the logo, 0..8. Default 1. */
  border?: number;
}

/** A centred logo area in modules of the symbol (quiet zone not counted): the box of width x
 * height from (x, y), both sides odd, and `border` light modules around it. Width 0: no logo
 * fits. */
export interface LogoArea {
  shape: 'square' | 'rectangle' | 'circle';
  x: number;
  y: number;
  width: number;
  height: number;
  border: number;
  /** width / the symbol's width. */
  share: number;
}

export interface SequenceOptions extends EncodeOptions {
  /** Exactly this many symbols (1..16); otherwise as few as hold the data at `version`. */
  symbols?: number;
}

export interface Segment {
  mode: Mode | 'eci';
  /** Characters in the count indicator (the designator for 'eci'). */
  count: number;
}

export declare class QrSymbol {
  readonly kind: Kind;
  readonly version: number;
  readonly level: Level;
  readonly mask: number;
  /** Modules per row and column, without quiet zone. */
  readonly width: number;
  readonly height: number;
  /** width * height bytes, row by row from the top left: 1 dark, 0 light; of a small symbol a
   * view into a block shared with others (as Node's Buffer pool). */
  readonly modules: Uint8Array;
  readonly segments: Segment[];
  /** "5-M", "M3-L", "R13x43-H". */
  readonly name: string;
  /** The logo area the encode reserved (logoSize), or null. */
  readonly logo: LogoArea | null;
  /** 1 dark, 0 light; 0 outside the symbol. */
  get(x: number, y: number): 0 | 1 | number;
}

export interface Style {
  /** Light modules around the symbol, 0..255. Default 4 (QR Code), 2 (Micro QR, rMQR). */
  quietZone?: number;
  /** Pixels a module (PNG, pixels, canvas), SVG user units a module. Default 3. */
  moduleSize?: number;
  /** '#rrggbb', '#rrggbbaa', 'transparent' or 0xRRGGBBAA. Default black. */
  foreground?: string | number;
  /** Default white; alpha 0 is transparent in PNG, SVG and pixels. */
  background?: string | number;
  invert?: boolean;
  /** Recorded in PNG; sizes SVG modules when no moduleLength or sizeMM. */
  dpi?: number;
  /** SVG, EPS: one module's side in `unit`. */
  moduleLength?: number;
  unit?: 'px' | 'mm' | 'in' | 'pt';
  /** The picture's longer side in millimetres, quiet zone included. */
  sizeMM?: number;
  /** SVG: an <svg> element without the XML declaration, for inlining in HTML. */
  fragment?: boolean;
}

export interface TextStyle extends Style {
  /** Default 'utf8' (half blocks). */
  format?: 'utf8' | 'ascii' | 'ansi' | 'ansiutf8';
}

/** Either a symbol, or data with encode options and style in one object. */
export type Drawable = QrSymbol | string | Uint8Array;

export interface Pixels {
  width: number;
  height: number;
  dpi: number;
  /** RGBA, 4 bytes a pixel; with bits, 1 bit a pixel (1 = foreground), rows padded to bytes. */
  data: Uint8Array;
}

export declare class QrsymError extends Error {
  /** 'OPTION', 'TOO_LONG', 'MODE_DATA', 'UNSUPPORTED', 'ARGUMENT', 'NO_MEMORY', 'NOT_BUILT', 'GS1', 'LOGO'. */
  readonly code: string;
  /** The option at fault: 'level', 'version', 'mode', 'data', 'style', ... */
  readonly field: string;
  /** The library's details: for TOO_LONG given and capacity (in the unit of mode), for MODE_DATA offset and value. */
  readonly details: {
    kind?: Kind;
    level?: Level;
    version?: number;
    mode?: Mode | 'eci';
    given?: number;
    capacity?: number;
    offset?: number;
    value?: number;
    reason?: string;
    firstVersion?: number;
    beforeEscapes?: boolean;
    pair?: number;
    inputOffset?: number;
  };
}

export declare function encode(data: string | Uint8Array, options?: EncodeOptions): QrSymbol;
export declare function sequence(data: string | Uint8Array, options?: SequenceOptions): QrSymbol[];
export declare function toSVG(what: Drawable, style?: Style & EncodeOptions): string;
export declare function toEPS(what: Drawable, style?: Style & EncodeOptions): string;
export declare function toString(what: Drawable, style?: TextStyle & EncodeOptions): string;
/** PNG file bytes (a Buffer in Node). */
export declare function toPNG(what: Drawable, style?: Style & EncodeOptions): Uint8Array;
export declare function toDataURL(what: Drawable, style?: Style & EncodeOptions): string;
/** Browsers: draws into the canvas and sizes it to the picture. */
export declare function toCanvas<C extends { getContext(id: '2d'): any; width: number; height: number }>(
  canvas: C, what: Drawable, style?: Style & EncodeOptions): C;
export declare function toPixels(what: Drawable, style?: Style & EncodeOptions, bits?: boolean): Pixels;
/** Dark modules as rectangles [x, y, width, height, ...] in module units, runs merged. */
export declare function toRectangles(what: Drawable, options?: EncodeOptions): Int32Array;
/** The largest centred logo area safe in the symbol at the request's margin (QR Code and rMQR;
 * the data and mask do not matter). Micro QR: QrsymError 'UNSUPPORTED'. */
export declare function logoArea(symbol: QrSymbol, request?: LogoRequest): LogoArea;
/** The library's version. */
export declare const version: string;
/** Settled when the package is ready (it is on import already). */
export declare const ready: Promise<unknown>;
declare const qrsym: {
  encode: typeof encode;
  sequence: typeof sequence;
  toSVG: typeof toSVG;
  toEPS: typeof toEPS;
  toString: typeof toString;
  toPNG: typeof toPNG;
  toDataURL: typeof toDataURL;
  toCanvas: typeof toCanvas;
  toPixels: typeof toPixels;
  toRectangles: typeof toRectangles;
  logoArea: typeof logoArea;
  QrsymError: typeof QrsymError;
  QrSymbol: typeof QrSymbol;
  version: string;
};
export default qrsym;
