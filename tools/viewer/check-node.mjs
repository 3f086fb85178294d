#!/usr/bin/env node
// Loads a view folder with three.js in Node.js and prints what it draws as JSON: meshes, line
// objects, triangles, segments, world boxes, and face and edge records per body record.
// Usage: check-node.mjs FOLDER [--expect COUNTS.json]. Exits 1 on a broken uuid link, an
// array past "geom.bin", a file that cannot be read, or counts other than the expected ones.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as THREE from 'three';
import { buildScene, countScene } from './loader.mjs';
import { parseArguments, reportCounts } from './counts.mjs';

const { folder, expect } = parseArguments(process.argv, 'usage: check-node.mjs FOLDER [--expect COUNTS.json]');
try {
  const scene = JSON.parse(readFileSync(join(folder, 'model.js'), 'utf8'));
  const buffer = readFileSync(join(folder, 'geom.bin'));
  const { object, problems } = buildScene(THREE, scene, buffer);
  if (problems.length > 0) {
    for (const problem of problems) console.error(`viewer node check: ${problem}`);
    process.exit(1);
  }
  reportCounts(countScene(THREE, object, scene), expect);
} catch (error) {
  console.error(`viewer node check: ${error.message}`);
  process.exit(1);
}
