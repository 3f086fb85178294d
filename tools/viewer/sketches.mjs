#!/usr/bin/env node
// Prints the sketches of a view folder as a person reads them: per sketch its folder, name and
// visibility, the segments of each of its line groups with their sum, and its dimension texts.
// Usage: sketches.mjs FOLDER. Exits 1 on a folder the viewer cannot load, as check-node.mjs.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as THREE from 'three';
import { buildScene, countScene } from './loader.mjs';
import { parseArguments } from './counts.mjs';

const { folder } = parseArguments(process.argv, 'usage: sketches.mjs FOLDER');
try {
  const scene = JSON.parse(readFileSync(join(folder, 'model.js'), 'utf8'));
  const { object, problems } = buildScene(THREE, scene, readFileSync(join(folder, 'geom.bin')));
  if (problems.length > 0) throw new Error(problems.join('; '));
  const { sketches } = countScene(THREE, object, scene);
  if (sketches.length === 0) console.log('no sketches');
  for (const sketch of sketches) {
    const total = sketch.groups.reduce((sum, group) => sum + group.segments, 0);
    console.log(`${sketch.folder} / ${sketch.name} (${sketch.visible ? 'shown' : 'hidden'}): ` +
                `${total} segments in its sketch groups`);
    for (const group of sketch.groups) console.log(`  ${group.name}: ${group.segments} segments`);
    console.log(`  dimension texts (${sketch.texts.length}): ${sketch.texts.join(' | ')}`);
  }
} catch (error) {
  console.error(`viewer sketches: ${error.message}`);
  process.exit(1);
}
