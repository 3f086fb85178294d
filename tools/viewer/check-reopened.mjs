#!/usr/bin/env node
// Compares the view a request wrote with the view of the same part saved, reopened and written
// again: loads both with three.js in Node.js and prints the face records of each one's solid
// body and the sketches of the reopened part. Usage: check-reopened.mjs BEFORE AFTER (the "0"
// folders). Exits 1 when a folder cannot be read or has a broken link, when either holds other
// than one body with faces, or when the face counts differ.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as THREE from 'three';
import { buildScene, countScene } from './loader.mjs';

function fail(message) {
  console.error(`viewer reopen check: ${message}`);
  process.exit(1);
}

// The face records of the folder's one body with faces, and its sketches.
function load(folder) {
  const scene = JSON.parse(readFileSync(join(folder, 'model.js'), 'utf8'));
  const { object, problems } = buildScene(THREE, scene, readFileSync(join(folder, 'geom.bin')));
  if (problems.length > 0) fail(`${folder}: ${problems.join('; ')}`);
  const solids = countScene(THREE, object, scene).brepBodies.filter((body) => body.faces > 0);
  if (solids.length !== 1) fail(`${folder}: ${solids.length} bodies with faces, not one`);
  let sketches = 0;
  object.traverse((node) => {
    if (node.userData?.type === 'Sketches') sketches += node.children.length;
  });
  return { faces: solids[0].faces, sketches };
}

const [before, after] = process.argv.slice(2);
if (!before || !after) {
  console.error('usage: check-reopened.mjs BEFORE AFTER');
  process.exit(2);
}
try {
  const written = load(before);
  const reopened = load(after);
  console.log(`face records of the extruded body: ${written.faces}`);
  console.log(`face records of the reopened part's body: ${reopened.faces}`);
  console.log(`sketches of the reopened part: ${reopened.sketches}`);
  if (written.faces !== reopened.faces) fail('the face counts differ');
} catch (error) {
  fail(error.message);
}
