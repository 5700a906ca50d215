// The page's pictures and videos to keep. F12 and Shift+F12 (and their
// buttons) save the picture on the canvas as the window's F12 and Shift+F12
// save it: the same picture, made by the program's own code (web_picture),
// in the same PNG bytes as the window's PNG writer gives: the chunks IHDR,
// PLTE, pHYs, IDAT (at most 8192 bytes each) and IEND, 4 bits a pixel, no
// row filter, deflated at zlib's default level by pako, a port of zlib that
// gives zlib's very bytes. The video button records the canvas, one video
// frame for each page shown, where the browser has a media recorder.

const savePicture = document.getElementById('save-picture');
const saveSquare = document.getElementById('save-square');
const recordVideo = document.getElementById('record-video');
const line = document.getElementById('pictures');

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};

const IDAT_BYTES = 8192;

// The PNG file of an indexed picture: { width, height, perUnitX, perUnitY,
// palette (16 x r, g, b), pixels (one index a byte) }.
export const encodePng = ({ width, height, perUnitX, perUnitY, palette, pixels }) => {
  const chunks = [];
  const chunk = (type, data) => {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    chunks.push(out);
  };
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header.set([4, 3, 0, 0, 0], 8);  // 4 bits, palette, deflate, no filter choice, not interlaced
  chunk('IHDR', header);
  chunk('PLTE', palette);
  const shape = new Uint8Array(9);
  const shapeView = new DataView(shape.buffer);
  shapeView.setUint32(0, perUnitX);
  shapeView.setUint32(4, perUnitY);
  chunk('pHYs', shape);  // the unit byte 0: a shape, no size
  const stride = 1 + width / 2;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const row = pixels.subarray(y * width, (y + 1) * width);
    for (let x = 0; x < width; x += 2) rows[y * stride + 1 + x / 2] = (row[x] << 4) | row[x + 1];
  }
  const image = window.pako.deflate(rows);
  for (let at = 0; at < image.length; at += IDAT_BYTES) chunk('IDAT', image.subarray(at, at + IDAT_BYTES));
  chunk('IEND', new Uint8Array(0));
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  const file = new Uint8Array(signature.length + chunks.reduce((n, c) => n + c.length, 0));
  file.set(signature, 0);
  let at = signature.length;
  for (const c of chunks) {
    file.set(c, at);
    at += c.length;
  }
  return file;
};

// The picture on the canvas as the program makes it for a screenshot: see
// web_picture in platform/web/web_display.cpp for the layout.
const pictureOf = (module, square) => {
  const at = module._web_picture(square ? 1 : 0);
  const [width, height, perUnitX, perUnitY] = module.HEAP32.subarray(at / 4, at / 4 + 4);
  return {
    width, height, perUnitX, perUnitY,
    palette: module.HEAPU8.slice(at + 16, at + 16 + 48),
    pixels: module.HEAPU8.slice(at + 64, at + 64 + width * height),
  };
};

const download = (bytes, type, name) => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
};

const numbered = (base, count, extension) => `${base}-${String(count).padStart(4, '0')}.${extension}`;

// The media recorder's formats, best first.
const VIDEO_TYPES = [['video/webm;codecs=vp9', 'webm'], ['video/webm;codecs=vp8', 'webm'], ['video/webm', 'webm'],
                     ['video/mp4', 'mp4']];

export const setUpPictures = ({ page, canvas, run }) => {
  const say = (text) => { line.textContent = text; };
  const counts = { egascene: 0, 'egascene-square': 0, video: 0 };
  page.pictures = { saved: [] };

  const save = (square) => {
    const module = run();
    if (!module || page.state !== 'running') return;
    const picture = pictureOf(module, square);
    const base = square ? 'egascene-square' : 'egascene';
    const name = numbered(base, ++counts[base], 'png');
    download(encodePng(picture), 'image/png', name);
    page.pictures.saved.push(name);
    say(`Saved ${name} (${picture.width} x ${picture.height}).`);
  };
  savePicture.addEventListener('click', () => { save(false); canvas.focus(); });
  saveSquare.addEventListener('click', () => { save(true); canvas.focus(); });

  // The video: a 4:3 canvas of its own, 1280 x 960, drawn from the picture
  // at each page shown, its pixels kept sharp.
  const type = typeof MediaRecorder === 'undefined' ? null
    : VIDEO_TYPES.find(([mime]) => MediaRecorder.isTypeSupported(mime)) ?? null;
  const frames = document.createElement('canvas');
  frames.width = 1280;
  frames.height = 960;
  const framesContext = frames.getContext('2d', { alpha: false });
  let recorder = null;
  let track = null;
  if (!type || !frames.captureStream) {
    recordVideo.disabled = true;
    recordVideo.title = 'This browser has no media recorder for a canvas';
    say('This browser cannot record a video of the page (it has no media recorder).');
  }
  recordVideo.addEventListener('click', () => {
    if (recorder) {
      recorder.stop();
      return;
    }
    const stream = frames.captureStream(0);
    [track] = stream.getVideoTracks();
    const pieces = [];
    recorder = new MediaRecorder(stream, { mimeType: type[0], videoBitsPerSecond: 8_000_000 });
    recorder.ondataavailable = (event) => event.data.size && pieces.push(event.data);
    recorder.onstop = () => {
      const name = numbered('egascene', ++counts.video, type[1]);
      download(new Blob(pieces, { type: type[0] }), type[0], name);
      page.pictures.saved.push(name);
      recorder = null;
      track = null;
      recordVideo.textContent = 'Record video';
      say(`Saved ${name}.`);
    };
    recorder.start();
    recordVideo.textContent = 'Stop the video';
    say('Recording a video of the picture; the button stops it and saves the file.');
    canvas.focus();
  });

  return {
    // F12 and Shift+F12 without other modifiers: true when the key was one.
    keyDown: (event) => {
      if (event.code !== 'F12' || event.ctrlKey || event.altKey || event.metaKey) return false;
      if (!event.repeat) save(event.shiftKey);
      return true;
    },
    // A page was shown on the canvas.
    shown: () => {
      if (!recorder) return;
      framesContext.imageSmoothingEnabled = false;
      framesContext.drawImage(canvas, 0, 0, frames.width, frames.height);
      track.requestFrame();
    },
    // The run ended: a video being recorded is saved.
    ended: () => recorder?.stop(),
  };
};
