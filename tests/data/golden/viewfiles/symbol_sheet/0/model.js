{
	"metadata": {
		"version": 4.5,
		"type": "Object",
		"generator": "JVR Larkspur Generator"
	},
	"geometries": [
		{
			"uuid": "40",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 0,
						"count": 355
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 4260,
					"count": 632
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-0.002,
					-0.002,
					0,
					0.058,
					0.030392304,
					0
				]
			}
		}
	],
	"materials": [
		{
			"uuid": "12",
			"type": "MeshStandardMaterial",
			"color": 8039047,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8039047",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "13",
			"type": "MeshStandardMaterial",
			"color": 9659471,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "9659471",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "14",
			"type": "MeshStandardMaterial",
			"color": 2721833,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "2721833",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "15",
			"type": "MeshStandardMaterial",
			"color": 8759429,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8759429",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "16",
			"type": "MeshStandardMaterial",
			"color": 13369344,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "13369344",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "17",
			"type": "MeshStandardMaterial",
			"color": 8487271,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8487271",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "18",
			"type": "MeshStandardMaterial",
			"color": 11503752,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "11503752",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "19",
			"type": "MeshStandardMaterial",
			"color": 8598164,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8598164",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "20",
			"type": "MeshStandardMaterial",
			"color": 6579300,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "6579300",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "21",
			"type": "MeshStandardMaterial",
			"color": 12632256,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "12632256",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "22",
			"type": "LineBasicMaterial",
			"color": 3355443,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "3355443",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "23",
			"type": "LineBasicMaterial",
			"color": 8355711,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "8355711",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "24",
			"type": "LineBasicMaterial",
			"color": 200,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "200",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "25",
			"type": "LineBasicMaterial",
			"color": 32768,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "32768",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "26",
			"type": "LineBasicMaterial",
			"color": 0,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "0",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "27",
			"type": "LineBasicMaterial",
			"color": 16743680,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "16743680",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "28",
			"type": "MeshStandardMaterial",
			"color": 32768,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "32768",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "29",
			"type": "MeshStandardMaterial",
			"color": 128,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "128",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "30",
			"type": "MeshStandardMaterial",
			"color": 8388608,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "8388608",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "31",
			"type": "MeshStandardMaterial",
			"color": 32768,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "32768",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "32",
			"type": "MeshStandardMaterial",
			"color": 16711680,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "16711680",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "33",
			"type": "LineBasicMaterial",
			"color": 16711680,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "16711680",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "34",
			"type": "MeshStandardMaterial",
			"color": 65280,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "65280",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "35",
			"type": "LineBasicMaterial",
			"color": 65344,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "65344",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "36",
			"type": "MeshStandardMaterial",
			"color": 255,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "255",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "37",
			"type": "LineBasicMaterial",
			"color": 41704,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "41704",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		}
	],
	"object": {
		"uuid": "",
		"type": "Object3D",
		"name": "",
		"matrix": [
			1,
			0,
			0,
			0,
			0,
			1,
			0,
			0,
			0,
			0,
			1,
			0,
			0,
			0,
			0,
			1
		],
		"visible": true,
		"userData": {
			"type": "Object3D",
			"objectId": "_0",
			"matrixGiven": false,
			"suppressed": false,
			"pmiIds": []
		},
		"children": [
			{
				"uuid": "38",
				"type": "Object3D",
				"name": "Sheet",
				"matrix": [
					1,
					0,
					0,
					0,
					0,
					1,
					0,
					0,
					0,
					0,
					1,
					0,
					0,
					0,
					0,
					1
				],
				"visible": true,
				"userData": {
					"type": "Object3D",
					"objectId": "_0",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": [
						"7001"
					]
				},
				"children": [
					{
						"uuid": "39",
						"type": "LineSegments",
						"name": "SymbolSheet",
						"matrix": [
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0,
							0,
							0,
							1
						],
						"visible": true,
						"geometry": "40",
						"material": "27",
						"userData": {
							"type": "LinePieces",
							"objectId": "ee_1",
							"matrixGiven": false,
							"suppressed": false,
							"pmiIds": []
						}
					}
				]
			}
		]
	},
	"sceneBox": null,
	"pmi": {
		"uuid": "11",
		"type": "Object3D",
		"name": "PMI_Model1",
		"matrix": [
			1,
			0,
			0,
			0,
			0,
			1,
			0,
			0,
			0,
			0,
			1,
			0,
			0,
			0,
			0,
			1
		],
		"visible": true,
		"userData": {
			"type": "PMI",
			"objectId": "_0",
			"matrixGiven": false,
			"suppressed": false,
			"pmiIds": []
		},
		"children": [
			{
				"uuid": "7001",
				"type": "Object3D",
				"name": "PMI_dimensions",
				"matrix": [
					1,
					0,
					0,
					0,
					0,
					1,
					0,
					0,
					0,
					0,
					1,
					0,
					0,
					0,
					0,
					1
				],
				"visible": true,
				"userData": {
					"type": "Object3D",
					"objectId": "_0",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				},
				"children": [
					{
						"uuid": "43",
						"type": "Object3D",
						"name": "dimension",
						"matrix": [
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0.00377820323,
							0.02325,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "44",
							"material": "42"
						}
					},
					{
						"uuid": "45",
						"type": "Object3D",
						"name": "dimension",
						"matrix": [
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0.02685,
							0.02575,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "46",
							"material": "42"
						}
					},
					{
						"uuid": "47",
						"type": "Object3D",
						"name": "dimension",
						"matrix": [
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0,
							0,
							0,
							1,
							0,
							0.05085,
							0.02925,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "48",
							"material": "42"
						}
					}
				]
			}
		]
	},
	"textGeometries": [
		{
			"uuid": "44",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 6788,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 6800,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0036\\u0030\\u002E\\u0030\\u0020\\u00B0",
				"font": "41",
				"cjk": false
			}
		},
		{
			"uuid": "46",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 6804,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 6816,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0032\\u0030\\u002E\\u0030\\u0030\\u006D\\u006D",
				"font": "41",
				"cjk": false
			}
		},
		{
			"uuid": "48",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 6820,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 6832,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0052\\u0038\\u002E\\u0030\\u0030\\u006D\\u006D",
				"font": "41",
				"cjk": false
			}
		}
	],
	"pmiMaterials": [
		{
			"uuid": "42",
			"type": "MeshBasicMaterial",
			"color": 16743680,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "16743680"
				},
				"flag": true
			}
		}
	],
	"fonts": [
		{
			"uuid": "41",
			"file": "msyh.ttf",
			"size": 0.004,
			"scale": 1,
			"style": "normal",
			"weight": "normal"
		}
	],
	"brepBodies": [
		{
			"node": "38",
			"faceGroups": [],
			"edgeGroups": [
				{
					"geometry": "40",
					"edges": [
						{
							"id": 1,
							"first": 0,
							"last": 35,
							"name": "",
							"value": 0.021991149,
							"descriptor": {
								"kind": 1,
								"values": [
									0.002,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 2,
							"first": 36,
							"last": 39,
							"name": "",
							"value": 0.016,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 3,
							"first": 40,
							"last": 41,
							"name": "",
							"value": 0.008,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 4,
							"first": 42,
							"last": 43,
							"name": "",
							"value": 0.008,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 5,
							"first": 44,
							"last": 47,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 6,
							"first": 48,
							"last": 114,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									0.0002,
									0,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 7,
							"first": 115,
							"last": 213,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									0.0002,
									0.01,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 8,
							"first": 214,
							"last": 280,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									0.0002,
									0.02,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 9,
							"first": 281,
							"last": 282,
							"name": "",
							"value": 0.008,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 10,
							"first": 283,
							"last": 300,
							"name": "",
							"value": 60,
							"descriptor": {
								"kind": 1,
								"values": [
									0.008,
									0,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 11,
							"first": 301,
							"last": 310,
							"name": "",
							"value": 20,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 12,
							"first": 311,
							"last": 315,
							"name": "",
							"value": 8,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						}
					]
				}
			]
		}
	],
	"buffer": {
		"uri": "geom.bin",
		"byteLength": 6836
	}
}
