// How much of each picture row one column of shown device rows covers, for a
// picture of alternating white and black rows (white first): a pure device
// row counts whole for its own picture row, a blended one is split between
// the two rows that meet in it, by its shade. With a box filter every row
// covers height / 350 device rows.
export const rowCoverage = (column) => {
  const cover = [];
  let last = null;  // 255 or 0: the colour of the row being covered
  for (const value of column) {
    if (value === 255 || value === 0) {
      if (value !== last) cover.push(0);
      cover[cover.length - 1] += 1;
      last = value;
    } else {
      const white = value / 255;
      if (last === null) throw new Error('the first device row is blended');
      cover[cover.length - 1] += last === 255 ? white : 1 - white;
      cover.push(last === 255 ? 1 - white : white);
      last = 255 - last;
    }
  }
  return cover;
};
