{
	"metadata": {
		"version": 4.5,
		"type": "Object",
		"generator": "JVR Larkspur Generator"
	},
	"geometries": [
		{
			"uuid": "1000",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 0,
						"count": 254
					},
					"normal": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 3048,
						"count": 254
					},
					"uv": {
						"itemSize": 2,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 6096,
						"count": 254
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 8128,
					"count": 732
				}
			},
			"userData": {
				"kind": 0,
				"box": [
					-5,
					-5,
					0,
					5,
					5,
					10
				]
			}
		},
		{
			"uuid": "1001",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 11056,
						"count": 122
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 12520,
					"count": 252
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-5,
					-5,
					0,
					5,
					5,
					10
				]
			}
		}
	],
	"materials": [
		{
			"uuid": "1002",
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
			"uuid": "1003",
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
			"uuid": "1004",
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
			"uuid": "1005",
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
			"uuid": "1006",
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
			"uuid": "1007",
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
			"uuid": "1008",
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
			"uuid": "1009",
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
			"uuid": "1010",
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
			"uuid": "1011",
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
			"uuid": "1012",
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
			"uuid": "1013",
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
			"uuid": "1014",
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
			"uuid": "1015",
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
			"uuid": "1016",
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
			"uuid": "1017",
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
			"uuid": "1018",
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
			"uuid": "1019",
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
			"uuid": "1020",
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
			"uuid": "1021",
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
			"uuid": "1022",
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
			"uuid": "1023",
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
			"uuid": "1024",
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
			"uuid": "1025",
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
			"uuid": "1026",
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
			"uuid": "1027",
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
		"uuid": "1028",
		"type": "Object3D",
		"name": "零件 (PK-Local + DCM-Local, mm)",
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
			"type": "Part",
			"objectId": "o_1",
			"matrixGiven": false,
			"suppressed": false,
			"pmiIds": []
		},
		"children": [
			{
				"uuid": "1029",
				"type": "Object3D",
				"name": "设计体",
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
					"type": "Bodies",
					"objectId": "o_2",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				},
				"children": [
					{
						"uuid": "1030",
						"type": "Object3D",
						"name": "设计体_1",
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
							"type": "Body",
							"objectId": "b_1",
							"matrixGiven": false,
							"suppressed": false,
							"pmiIds": []
						},
						"children": [
							{
								"uuid": "1031",
								"type": "Mesh",
								"name": "Face Group",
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
								"geometry": "1000",
								"material": "1002",
								"userData": {
									"type": "Mesh",
									"objectId": "fg_1",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							},
							{
								"uuid": "1032",
								"type": "LineSegments",
								"name": "Non-Tangent Edge Group",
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
								"geometry": "1001",
								"material": "1012",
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
			}
		]
	},
	"sceneBox": null,
	"pmi": {
		"uuid": "1033",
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
		}
	},
	"textGeometries": [],
	"pmiMaterials": [],
	"fonts": [],
	"brepBodies": [
		{
			"node": "1030",
			"faceGroups": [
				{
					"geometry": "1000",
					"faces": [
						{
							"id": -1,
							"first": 0,
							"last": 1,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									-5,
									-5,
									0,
									1,
									0,
									0
								]
							}
						},
						{
							"id": -2,
							"first": 2,
							"last": 3,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									5,
									-5,
									0,
									1,
									0,
									0
								]
							}
						},
						{
							"id": -3,
							"first": 4,
							"last": 5,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									-5,
									-5,
									0,
									0,
									1,
									0
								]
							}
						},
						{
							"id": -4,
							"first": 6,
							"last": 7,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									-5,
									5,
									0,
									0,
									1,
									0
								]
							}
						},
						{
							"id": -5,
							"first": 8,
							"last": 68,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									-5,
									-5,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": -6,
							"first": 69,
							"last": 129,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": [
									-5,
									-5,
									10,
									0,
									0,
									1
								]
							}
						},
						{
							"id": -7,
							"first": 130,
							"last": 243,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									0,
									2,
									0,
									0,
									-2,
									0,
									0,
									1,
									1,
									0,
									0
								]
							}
						}
					]
				}
			],
			"edgeGroups": [
				{
					"geometry": "1001",
					"edges": [
						{
							"id": -8,
							"first": 0,
							"last": 0,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -9,
							"first": 1,
							"last": 1,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -10,
							"first": 2,
							"last": 2,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -11,
							"first": 3,
							"last": 3,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -12,
							"first": 4,
							"last": 4,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -13,
							"first": 5,
							"last": 5,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -14,
							"first": 6,
							"last": 6,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -15,
							"first": 7,
							"last": 7,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -16,
							"first": 8,
							"last": 8,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -17,
							"first": 9,
							"last": 9,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -18,
							"first": 10,
							"last": 10,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -19,
							"first": 11,
							"last": 11,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": -20,
							"first": 12,
							"last": 68,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									2,
									0,
									0,
									10,
									0,
									0,
									1
								]
							}
						},
						{
							"id": -21,
							"first": 69,
							"last": 125,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									2,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						}
					]
				}
			]
		}
	],
	"buffer": {
		"uri": "geom.bin",
		"byteLength": 13528
	}
}
