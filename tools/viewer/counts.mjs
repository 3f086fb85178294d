// What both checks share: reading their arguments and comparing the counts they found with
// an expected counts file. A mismatch or an unreadable file is reported and fails the check.
import { readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';

// FOLDER [--expect FILE]
export function parseArguments(argv, usage) {
  const args = argv.slice(2);
  const folder = args[0];
  const at = args.indexOf('--expect');
  if (!folder || folder.startsWith('--') || (at >= 0 && !args[at + 1])) {
    console.error(usage);
    process.exit(2);
  }
  return { folder, expect: at >= 0 ? args[at + 1] : null };
}

// Prints the counts; exits 1 when they differ from the expected file.
export function reportCounts(counts, expectFile) {
  console.log(JSON.stringify(counts, null, 1));
  if (!expectFile) return;
  const expected = JSON.parse(readFileSync(expectFile, 'utf8'));
  if (!isDeepStrictEqual(counts, expected)) {
    console.error(`the counts differ from ${expectFile}:\n${JSON.stringify(expected, null, 1)}`);
    process.exit(1);
  }
}
