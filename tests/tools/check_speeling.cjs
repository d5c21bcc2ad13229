// Compares the program's amount in words with the npm package number-to-words-ru over many sums.
//   node check_speeling.cjs <npm-prefix> <speeling_dump>
// Exits 1 with the first differences when any sum disagrees.
'use strict';
const path = require('path');
const { spawnSync } = require('child_process');
const { convert } = require(path.join(process.argv[2], 'node_modules', 'number-to-words-ru'));
const dump = process.argv[3];

// A fixed seed: the same sums on every run.
let seed = 0x5eed1234;
function rand() {  // mulberry32
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const randInt = (n) => BigInt(Math.floor(rand() * n));
const randDigits = (k) => {  // a number of exactly k digits
  if (k === 0) return 0n;
  let v = 1n + randInt(9);
  for (let i = 1; i < k; i++) v = v * 10n + randInt(10);
  return v;
};
const money = (rub, kop, neg = false) =>
  (neg ? '-' : '') + rub.toString() + '.' + kop.toString().padStart(2, '0');

const sums = new Set();
// Every kopeck value, after rubles of each form.
for (const r of [0n, 1n, 2n, 5n, 11n, 14n, 21n, 101n, 1000n, 1000000n])
  for (let k = 0n; k < 100n; k++) sums.add(money(r, k));
// The teens and every units digit in every class, alone and with random neighbours.
const classes = [1n, 1000n, 1000000n, 1000000000n];
for (const c of classes)
  for (let n = 0n; n < 1000n; n++) {
    sums.add(money(n * c, randInt(100)));
    sums.add(money(n * c + randDigits(Number(rand() * 3)) * (c > 1n ? c / 1000n : 0n), randInt(100)));
  }
// Random sums of every length, 1 to 12 integer digits, some negative (within the range).
for (let i = 0; i < 4000; i++) {
  const k = 1 + (i % 12);
  const neg = i % 7 === 0 && k <= 11;
  sums.add(money(randDigits(k), randInt(100), neg));
}
// Round numbers and the largest sum.
for (let e = 0n, p = 1n; e < 12n; e++, p *= 10n)
  for (const m of [1n, 2n, 5n, 9n]) sums.add(money(m * p, 0n));
sums.add('999999999999.99');
sums.add('0.00');
sums.add('-0.50');

const list = [...sums];
const run = spawnSync(dump, { input: list.join('\n') + '\n', maxBuffer: 1 << 28 });
if (run.status !== 0) {
  console.error(`${dump} failed: ${run.stderr}`);
  process.exit(1);
}
const ours = run.stdout.toString('utf8').split('\n');

// The package writes a negative sum as "- пять ..."; the program writes "-пять ...".
const theirs = (s) => convert(s, { convertMinusSignToWord: false }).replace(/^- /, '-');

const diffs = [];
list.forEach((s, i) => {
  const expected = theirs(s);
  if (ours[i] !== expected) diffs.push(`${s}\n  ours:    ${ours[i]}\n  package: ${expected}`);
});
if (diffs.length) {
  console.error(`${diffs.length} of ${list.length} sums differ; the first ones:`);
  console.error(diffs.slice(0, 20).join('\n'));
  process.exit(1);
}
console.log(`${list.length} sums agree with number-to-words-ru`);
