// Reads a view folder's two files into a three.js scene: every attribute and index that
// "model.js" names by offset and count is filled from "geom.bin", then ObjectLoader builds the
// scene. Broken uuid links and arrays outside the buffer are reported as problems. The same
// module serves Node.js (the check) and the browser page; it takes three.js as an argument.

const ARRAY_TYPES = { Float32Array, Uint32Array };

// The typed array of one reference into the buffer, or a problem text.
function sliceOf(ref, itemSize, buffer, where) {
  const Type = ARRAY_TYPES[ref.type];
  if (Type === undefined) return { problem: `${where}: unknown array type ${ref.type}` };
  const { byteOffset, count } = ref;
  const length = count * itemSize;
  if (!Number.isInteger(byteOffset) || !Number.isInteger(count) || byteOffset < 0 || count < 0)
    return { problem: `${where}: offset and count must be whole numbers` };
  if (byteOffset % 4 !== 0) return { problem: `${where}: offset ${byteOffset} is not 4-byte aligned` };
  if (byteOffset + length * 4 > buffer.byteLength)
    return { problem: `${where}: array past geom.bin (${byteOffset} + ${length * 4} > ${buffer.byteLength})` };
  // A copy: the typed-array view of a Node Buffer may start at any offset of its pool.
  return { array: new Type(buffer.buffer.slice(buffer.byteOffset + byteOffset,
                                               buffer.byteOffset + byteOffset + length * 4)) };
}

// Fills the arrays of every geometry of both lists; answers the problems found.
export function fillArrays(scene, buffer) {
  const problems = [];
  if (scene.buffer && scene.buffer.byteLength !== buffer.byteLength)
    problems.push(`geom.bin holds ${buffer.byteLength} bytes, the scene says ${scene.buffer.byteLength}`);
  for (const geometry of [...(scene.geometries ?? []), ...(scene.textGeometries ?? [])]) {
    const data = geometry.data ?? {};
    const refs = Object.entries(data.attributes ?? {}).map(([name, ref]) => [name, ref, ref.itemSize]);
    if (data.index) refs.push(['index', data.index, 1]);
    for (const [name, ref, itemSize] of refs) {
      const { array, problem } = sliceOf(ref, itemSize, buffer, `geometry ${geometry.uuid} ${name}`);
      if (problem) problems.push(problem);
      else ref.array = array;
    }
  }
  return problems;
}

function* nodesOf(node) {
  if (!node) return;
  yield node;
  for (const child of node.children ?? []) yield* nodesOf(child);
}

// Every uuid a record names must name a record of the right list.
export function checkLinks(scene) {
  const problems = [];
  const ids = (list) => new Set((list ?? []).map((record) => record.uuid));
  const geometries = ids(scene.geometries);
  const texts = ids(scene.textGeometries);
  const materials = ids(scene.materials);
  const pmiMaterials = ids(scene.pmiMaterials);
  const fonts = ids(scene.fonts);
  const nodes = new Set([...nodesOf(scene.object), ...nodesOf(scene.pmi)].map((node) => node.uuid));
  const expect = (found, what) => { if (!found) problems.push(what); };

  for (const [tree, ownMaterials] of [[scene.object, materials], [scene.pmi, pmiMaterials]]) {
    for (const node of nodesOf(tree)) {
      if (node.geometry !== undefined)
        expect(geometries.has(node.geometry), `node ${node.uuid} names geometry ${node.geometry}`);
      if (node.material !== undefined)
        expect(materials.has(node.material) || ownMaterials.has(node.material),
               `node ${node.uuid} names material ${node.material}`);
      const user = node.userData ?? {};
      if (user.geometry !== undefined)
        expect(geometries.has(user.geometry) || texts.has(user.geometry),
               `node ${node.uuid} names geometry ${user.geometry}`);
      if (user.material !== undefined)
        expect(materials.has(user.material) || pmiMaterials.has(user.material),
               `node ${node.uuid} names material ${user.material}`);
      for (const pmi of user.pmiIds ?? []) expect(nodes.has(pmi), `node ${node.uuid} names PMI node ${pmi}`);
    }
  }
  for (const text of scene.textGeometries ?? []) {
    const font = text.userData?.font;
    if (font) expect(fonts.has(font), `text ${text.uuid} names font ${font}`);
  }
  for (const body of scene.brepBodies ?? []) {
    expect(nodes.has(body.node), `body record names node ${body.node}`);
    for (const group of [...(body.faceGroups ?? []), ...(body.edgeGroups ?? [])])
      expect(geometries.has(group.geometry) || texts.has(group.geometry),
             `body record of ${body.node} names geometry ${group.geometry}`);
  }
  return problems;
}

// The scene as three.js objects, with the problems that stop it from being built.
export function buildScene(THREE, scene, buffer) {
  const problems = [...fillArrays(scene, buffer), ...checkLinks(scene)];
  if (problems.length > 0) return { object: null, problems };
  const object = new THREE.ObjectLoader().parse(scene);
  object.updateMatrixWorld(true);
  return { object, problems };
}

const rounded = (value) => Math.round(value * 1e6) / 1e6 + 0;

// The node types that group a document's content (the bodies of a part), listed by countScene
// with their names and numbers of children, so that an empty group shows too.
export const GROUP_TYPES = ['Bodies'];

// The segments a line object draws: index pairs, or the steps of a strip.
function segmentsOf(node) {
  const geometry = node.geometry;
  const drawn = geometry.index ? geometry.index.count : (geometry.attributes.position?.count ?? 0);
  return node.isLineSegments ? Math.floor(drawn / 2) : Math.max(drawn - 1, 0);
}

// A text record's words: its "\\uXXXX" escapes read back.
export function textOf(geometry) {
  return geometry.userData.text.replace(/\\u([0-9A-Fa-f]{4})/g,
                                        (_, hex) => String.fromCharCode(parseInt(hex, 16)));
}

// The node type of the folders that hold a part's sketches.
export const SKETCH_FOLDER_TYPE = 'Sketches';

// Per sketch node of the sketch folders: its folder, name and visibility, the segments of each
// of its line groups, and the texts under the PMI nodes it names (dimensions and labels).
function countSketches(object, scene) {
  const texts = new Map((scene.textGeometries ?? [])
    .filter((geometry) => typeof geometry.userData?.text === 'string')
    .map((geometry) => [geometry.uuid, textOf(geometry)]));
  const pmiTexts = new Map();
  for (const pmi of nodesOf(scene.pmi)) {
    pmiTexts.set(pmi.uuid, (pmi.children ?? []).map((node) => texts.get(node.userData?.geometry))
      .filter((text) => text !== undefined));
  }
  const sketches = [];
  object.traverse((folder) => {
    if (folder.userData?.type !== SKETCH_FOLDER_TYPE) return;
    for (const sketch of folder.children) {
      const groups = sketch.children.filter((node) => node.isLine)
        .map((node) => ({ name: node.name, segments: segmentsOf(node) }));
      const words = (sketch.userData?.pmiIds ?? []).flatMap((id) => pmiTexts.get(id) ?? []);
      sketches.push({ folder: folder.name, name: sketch.name, visible: sketch.visible, groups,
                      texts: words });
    }
  });
  return sketches;
}

// What the scene draws: meshes, line objects, triangles, segments, each drawn object's world
// box, the face and edge records of each body record, the grouping nodes and the sketches.
export function countScene(THREE, object, scene) {
  const counts = { meshes: 0, lineObjects: 0, triangles: 0, segments: 0, texts: 0, boxes: [],
                   brepBodies: [], groups: [], sketches: countSketches(object, scene) };
  object.traverse((node) => {
    const type = node.userData?.type;
    if (GROUP_TYPES.includes(type))
      counts.groups.push({ type, name: node.name, children: node.children.length });
  });
  object.traverse((node) => {
    const geometry = node.geometry;
    if (!geometry) return;
    const drawn = geometry.index ? geometry.index.count : (geometry.attributes.position?.count ?? 0);
    if (node.isMesh) {
      counts.meshes += 1;
      counts.triangles += Math.floor(drawn / 3);
    } else if (node.isLine) {
      counts.lineObjects += 1;
      counts.segments += segmentsOf(node);
    } else {
      return;
    }
    const box = new THREE.Box3().setFromObject(node);
    counts.boxes.push({
      uuid: node.uuid,
      min: box.isEmpty() ? null : box.min.toArray().map(rounded),
      max: box.isEmpty() ? null : box.max.toArray().map(rounded),
    });
  });
  // Texts are drawn by the viewer's own font code: a PMI node naming a text record is one text.
  const texts = new Set((scene.textGeometries ?? [])
    .filter((geometry) => typeof geometry.userData?.text === 'string').map((geometry) => geometry.uuid));
  counts.texts = [...nodesOf(scene.pmi)].filter((node) => texts.has(node.userData?.geometry)).length;
  for (const body of scene.brepBodies ?? []) {
    const total = (groups, key) => (groups ?? []).reduce((sum, group) => sum + (group[key]?.length ?? 0), 0);
    counts.brepBodies.push({ node: body.node, faces: total(body.faceGroups, 'faces'),
                             edges: total(body.edgeGroups, 'edges') });
  }
  return counts;
}
